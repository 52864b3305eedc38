"""Tests of sqlite-host without a wiki: the protocol check on small recorded
streams, and what a run does to the database, with a stand-in for vornik
that writes a recorded stream and exits with a chosen status."""

import importlib.machinery
import importlib.util
import os
import pathlib
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
HOST = HERE / "sqlite-host"
DATA = HERE / "testdata"
_loader = importlib.machinery.SourceFileLoader("sqlite_host", str(HOST))
_spec = importlib.util.spec_from_loader("sqlite_host", _loader)
host = importlib.util.module_from_spec(_spec)
_loader.exec_module(host)

HELLO = (b'{"t":"hello","interface":1,"adapter":"tarvik/wiki","ends":true,'
         b'"divisible":false,"address_space":"per-corpus",'
         b'"indexing":{"mode":"full_text"},"catalog_version":"wiki-1"}\n')


def check_stream(lines):
    """The protocol fault of a stream, or None when it is a successful run's."""
    checker = host.StreamChecker()
    try:
        for line in lines:
            checker.feed(line)
        checker.finish(0)
    except host.ProtocolError as error:
        return str(error)
    return None


class HelpTest(unittest.TestCase):
    def test_help_shows_the_usage_and_every_command(self):
        for args in (["--help"], ["-h"], ["search", "--help"]):
            with self.subTest(args):
                result = subprocess.run([sys.executable, str(HOST)] + args,
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                for expected in ("Usage:", "run [--full-every DAYS] RUN_FILE", "  history ",
                                 "search [--limit N] WORDS...", "history [--limit N] [CORPUS]",
                                 "check < STREAM", "Commands:", "  run ", "  search ",
                                 "  check ", "--db FILE", "--vornik PROGRAM", "--full-every DAYS"):
                    self.assertIn(expected, result.stdout)

    def test_a_usage_error_shows_the_usage_once(self):
        for args in (["frobnicate"], ["run"], ["search"], ["run", "--full-every", "nan", "x.toml"],
                     ["run", "--full-every", "inf", "x.toml"], ["run", "--full-every", "0", "x"],
                     ["run", "--full-every", "-1", "x.toml"]):
            with self.subTest(args):
                result = subprocess.run([sys.executable, str(HOST)] + args,
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.count("sqlite-host [--db FILE] [--vornik PROGRAM] "
                                                     "run [--full-every DAYS] RUN_FILE"), 1,
                                 result.stderr)
                self.assertEqual(result.stderr.count("usage:"), 1, result.stderr)
        result = subprocess.run([sys.executable, str(HOST), "run", "--full-every", "nan", "x"],
                                capture_output=True, text=True, timeout=60)
        self.assertIn("nan is not a positive number of days", result.stderr)


class ProtocolCheckTest(unittest.TestCase):
    def test_recorded_streams(self):
        cases = [
            ("full.jsonl", None),
            ("changes.jsonl", None),
            ("line-after-done.jsonl", "line 4: doc after done"),
            ("doc-before-hello.jsonl", "line 1: doc before hello"),
            ("not-json.jsonl", "line 2: the line is not JSON"),
        ]
        for name, fault in cases:
            with self.subTest(name), open(DATA / name, "rb") as stream:
                found = check_stream(stream.readlines())
                if fault is None:
                    self.assertIsNone(found)
                else:
                    self.assertTrue(found and found.startswith(fault), found)

    def test_check_command_refuses_and_names_the_line(self):
        for name, status in [("full.jsonl", 0), ("line-after-done.jsonl", 1),
                             ("doc-before-hello.jsonl", 1), ("not-json.jsonl", 1)]:
            with self.subTest(name), open(DATA / name, "rb") as stream:
                result = subprocess.run([sys.executable, str(HOST), "check"], stdin=stream,
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, status, result.stderr)
                if status:
                    self.assertIn("breaks the protocol: line ", result.stderr)

    def test_faulty_lines(self):
        cases = [
            (b'{"t":"doc","address":7,"text":""}\n', "'address' is not a text"),
            (b'{"t":"doc","text":"","address":"7"}\n', "'address' is out of order"),
            (b'{"t":"doc","address":"7"}\n', "doc lacks 'text'"),
            (b'{"t":"doc","address":"7","text":"","title":null}\n', "'title' is not a text"),
            (b'{"t":"doc","address":"7","text":"","extra":{}}\n', "empty extra"),
            (b'{"t":"doc","address":"7","text":"","size":3}\n', "doc has no member 'size'"),
            (b'{"address":"7","t":"delete"}\n', 'the first member is not "t"'),
            (b'{"t":"delete","address":"7","address":"8"}\n', "appears twice"),
            (b'{"t":"done","complete":1}\n', "'complete' is not a boolean"),
            (b'{"t":"gone","address":"7"}\n', "unknown message 'gone'"),
            (b'["t","done"]\n', "not a JSON object"),
            (b'{"t":"mark","cursor":NaN}\n', "NaN is not JSON"),
            (b'{"t":"delete","address":"\xff"}\n', "not UTF-8"),
            # A lone surrogate is no character: it could be neither stored
            # nor printed.
            (b'{"t":"doc","address":"7","text":"a\\ud800b"}\n', "lone surrogate"),
            (b'{"t":"doc","address":"7","text":"","title":"\\udc00"}\n', "lone surrogate"),
            (HELLO, "a second hello"),
            (b'{"t":"done","complete":true}', "no line feed"),
            # Numbers and nesting past what Python reads are protocol
            # errors naming the line, not a traceback.
            (b'{"t":"doc","address":"7","text":"","extra":{"n":' + b"9" * 5000 + b'}}\n',
             "line 2: a number of 5000 digits is too large"),
            (b'{"t":"doc","address":"7","text":"","extra":{"n":-1e999}}\n', "too large"),
            (b'{"t":"doc","address":"7","text":"","extra":{"n":' + b"[" * 100000 +
             b"]" * 100000 + b'}}\n', "line 2: the line nests arrays or objects too deeply"),
        ]
        for line, fault in cases:
            with self.subTest(line):
                self.assertIn(fault, check_stream([HELLO, line]) or "")

    def test_hello_is_checked(self):
        for hello, fault in [
            (HELLO.replace(b'"interface":1', b'"interface":2'), "interface 2"),
            (HELLO.replace(b'"interface":1', b'"interface":true'), "'interface' is not a count"),
            (HELLO.replace(b'"per-corpus"', b'"shared"'), "address_space"),
            (HELLO.replace(b'{"mode":"full_text"}', b'{"mode":"keywords"}'), "indexing"),
        ]:
            with self.subTest(fault):
                self.assertIn(fault, check_stream([hello]) or "")
        keywords = HELLO.replace(b'{"mode":"full_text"}', b'{"mode":"keywords","terms":12}')
        self.assertIsNone(check_stream([keywords, b'{"t":"done","complete":true}\n']))

    def test_a_surrogate_pair_is_a_character(self):
        self.assertIsNone(check_stream([
            HELLO, b'{"t":"doc","address":"7","text":"\\ud83d\\ude00"}\n',
            b'{"t":"done","complete":true}\n']))

    def test_end_of_run(self):
        checker = host.StreamChecker()
        checker.feed(HELLO)
        with self.assertRaisesRegex(host.ProtocolError, "without done"):
            checker.finish(0)
        self.assertFalse(checker.finish(1))
        checker.feed(b'{"t":"done","complete":false}\n')
        with self.assertRaisesRegex(host.ProtocolError, "wrote done but ended with status 1"):
            checker.finish(1)


class HostRunTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        self.db = self.root / "pages.db"
        self.run_file = self.root / "corpus.toml"
        self.run_file.write_text('corpus = "planets"\nkind = "mediawiki"\n'
                                 'url = "http://wiki.test/w"\n', encoding="utf-8")
        self.seen_run_file = self.root / "seen.toml"

    def tearDown(self):
        self.folder.cleanup()

    def host(self, *args, stream=None, status=0):
        env = dict(os.environ, FAKE_VORNIK_STREAM=str(DATA / (stream or "full.jsonl")),
                   FAKE_VORNIK_STATUS=str(status), FAKE_VORNIK_RUN_FILE=str(self.seen_run_file))
        return subprocess.run(
            [sys.executable, str(HOST), "--db", str(self.db),
             "--vornik", str(DATA / "fake-vornik"), *args],
            capture_output=True, text=True, env=env)

    def run_stream(self, stream, status=0):
        return self.host("run", str(self.run_file), stream=stream, status=status)

    def run_lines(self, *lines, status=0):
        """Runs with a stream of the given message lines after the hello."""
        stream = self.root / "stream.jsonl"
        stream.write_bytes(HELLO + b"".join(line + b"\n" for line in lines))
        return self.host("run", str(self.run_file), stream=str(stream), status=status)

    def pages(self):
        with sqlite3.connect(self.db) as db:
            return dict(db.execute("SELECT address, text FROM pages"))

    def cursor(self):
        with sqlite3.connect(self.db) as db:
            return db.execute("SELECT cursor FROM corpora").fetchone()[0]

    def search(self, *words):
        result = self.host("search", *words)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_rounds_of_runs(self):
        result = self.run_stream("full.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("cursor", self.seen_run_file.read_text())
        self.assertEqual(set(self.pages()), {"1", "2", "3"})
        self.assertEqual(self.cursor(), "2024-03-02T10:00:00Z")
        self.assertEqual(self.search("atmosphere"), "Venus\thttp://wiki.test/wiki/Venus\n")
        self.assertEqual(sorted(self.search("moon*").splitlines()),
                         ["(untitled)\tplanets:3", "Mercury\thttp://wiki.test/wiki/Mercury"])

        # Incremental: the stored cursor goes into the run file; a delete
        # removes, a doc replaces, the rest stays.
        result = self.run_stream("changes.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(self.seen_run_file.read_text().startswith(
            'cursor = "2024-03-02T10:00:00Z"\ncorpus = "planets"\n'))
        self.assertEqual(self.pages(), {"2": "Venus is hot: its atmosphere traps heat.",
                                        "3": "The Moon orbits the Earth."})
        self.assertEqual(self.cursor(), "2024-03-05T09:30:00Z")
        result = self.host("search", "Mercury")
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        self.assertEqual(result.stderr, "sqlite-host: no page matches Mercury\n")
        self.assertEqual(self.search("traps"), "Venus\thttp://wiki.test/wiki/Venus\n")

        # A failed run keeps the page it handed; the cursor does not move.
        result = self.run_stream("failed.jsonl", status=1)
        self.assertEqual(result.returncode, 1)
        self.assertIn("vornik failed (status 1)", result.stderr)
        self.assertIn("4", self.pages())
        self.assertEqual(self.cursor(), "2024-03-05T09:30:00Z")

        # A stream that breaks the protocol is a failed run too; what came
        # before the fault stays, its mark included.
        result = self.run_stream("line-after-done.jsonl")
        self.assertEqual(result.returncode, 1)
        self.assertIn("line 4: doc after done", result.stderr)
        self.assertIn("the cursor is now its last mark, 2024-03-02T10:00:00Z", result.stderr)
        self.assertEqual(self.cursor(), "2024-03-02T10:00:00Z")

        # A complete run removes every page it did not hand.
        result = self.run_stream("second-full.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('cursor = "2024-03-02T10:00:00Z"', self.seen_run_file.read_text())
        self.assertEqual(self.pages(), {"2": "Venus is hot."})
        self.assertEqual(self.cursor(), "2024-03-06T08:00:00Z")
        self.assertEqual(self.search("Moon"), "")

    def test_run_file_with_a_cursor_is_refused(self):
        self.run_file.write_text('corpus = "planets"\ncursor = "2024-01-01T00:00:00Z"\n')
        result = self.run_stream("full.jsonl")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("the host keeps the cursor", result.stderr)
        self.assertFalse(self.seen_run_file.exists())

    def test_the_run_file_is_the_template_beside_it_with_the_cursor(self):
        # The template's text passes through as written (vornik itself
        # refuses `space = 4`), and the run file sits in the template's
        # folder, so that the relative ca_file names the same file.
        template = ('corpus = "planets"\nkind = "mediawiki"\nurl = "http://wiki.test/w"\n'
                    'space = 4\nca_file = "certs/ca.pem"\n[host]\nnote = "kept"\n')
        self.run_file.write_text(template, encoding="utf-8")
        for stream, cursor in (("full.jsonl", ""), ("changes.jsonl",
                                                   'cursor = "2024-03-02T10:00:00Z"\n')):
            with self.subTest(stream):
                result = self.run_stream(stream)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.seen_run_file.read_text(), cursor + template)
                used = pathlib.Path((self.root / "seen.toml.path").read_text())
                self.assertEqual(used.parent, self.root.resolve())
                self.assertFalse(used.exists(), "the run file was left behind")

    def test_search_words_are_searched_as_written(self):
        self.run_lines(b'{"t":"doc","address":"1","text":"Comet Hale-Bopp was bright.",'
                       b'"title":"Comet Hale-Bopp"}',
                       b'{"t":"doc","address":"2","text":"Comets come from the Oort cloud.",'
                       b'"title":"Comet"}',
                       b'{"t":"done","complete":true}')
        for words, titles in [(["Hale-Bopp"], ["Comet Hale-Bopp"]),
                              (["hale", "bopp"], ["Comet Hale-Bopp"]),
                              (['"oort cloud"'], ["Comet"]),
                              (["bright", "OR", "oort"], ["Comet", "Comet Hale-Bopp"]),
                              (["com*"], ["Comet", "Comet Hale-Bopp"]),
                              (["title:comet"], []), (["NOT"], None)]:
            with self.subTest(words):
                result = self.host("search", *words)
                if titles is None:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn("holds no word", result.stderr)
                    continue
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(sorted(line.split("\t")[0]
                                        for line in result.stdout.splitlines()), titles)
                self.assertEqual("no page matches" in result.stderr, not titles)

    def test_another_catalog_version_reads_in_full(self):
        self.assertEqual(self.run_stream("full.jsonl").returncode, 0)
        stream = self.root / "catalog-2.jsonl"
        stream.write_bytes(HELLO.replace(b'"wiki-1"', b'"wiki-2"') +
                           b'{"t":"doc","address":"9","text":"Ceres."}\n'
                           b'{"t":"mark","cursor":"2024-04-01T00:00:00Z"}\n'
                           b'{"t":"done","complete":true}\n')
        result = self.host("run", str(self.run_file), stream=str(stream))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("vornik's catalog_version is wiki-2, the cursor was stored under wiki-1; "
                      "reading every page", result.stderr)
        self.assertNotIn("cursor", self.seen_run_file.read_text())
        self.assertEqual(self.pages(), {"9": "Ceres."})
        # The same catalog next time: the cursor goes in.
        result = self.host("run", str(self.run_file), stream=str(stream))
        self.assertNotIn("catalog_version", result.stderr)
        self.assertIn('cursor = "2024-04-01T00:00:00Z"', self.seen_run_file.read_text())

    def test_a_corpus_runs_once_at_a_time(self):
        held = host.lock_corpus(str(self.db), "planets")
        try:
            result = self.run_stream("full.jsonl")
        finally:
            held.close()
        self.assertEqual(result.returncode, 1)
        self.assertIn("planets: an earlier run of this corpus is still going", result.stderr)
        self.assertFalse(self.seen_run_file.exists(), "vornik was started")
        self.assertEqual(self.run_stream("full.jsonl").returncode, 0)

    def test_a_complete_run_without_mark_clears_the_cursor(self):
        # X, then Y (an empty space: no mark), then X again: X must be read
        # in full, not from its old cursor.
        self.assertEqual(self.run_stream("full.jsonl").returncode, 0)
        self.run_file.write_text('corpus = "planets"\nkind = "mediawiki"\n'
                                 'url = "http://wiki.test/w"\nspace = "4"\n')
        result = self.run_lines(b'{"t":"done","complete":true}')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIsNone(self.cursor())
        self.assertEqual(self.pages(), {})
        self.run_file.write_text('corpus = "planets"\nkind = "mediawiki"\n'
                                 'url = "http://wiki.test/w"\n')
        self.assertEqual(self.run_stream("full.jsonl").returncode, 0)
        self.assertNotIn("cursor", self.seen_run_file.read_text())

    def test_cursor_text_is_written_as_a_toml_string(self):
        # Every control character is escaped, DEL too, which TOML forbids
        # raw: a cursor of a broken wiki must not break every later run.
        for cursor in ['a "quoted"\\ cursor\twith ä', "2024-01-01T00:00:00Z\x7f",
                       "99999-12-31T23:59:59Z\n", "\x00\x1b\x85\u2028"]:
            with self.subTest(cursor):
                text = host.run_file_with_cursor('corpus = "c"\n[table]\nkey = "v"\n', cursor)
                self.assertEqual(host.tomllib.loads(text)["cursor"], cursor)
                self.assertNotIn("\x7f", text)

    def test_what_it_prints_is_escaped(self):
        result = self.run_lines(
            b'{"t":"doc","address":"1","text":"moon","title":"Luna\\u001b[2J\\u202e",'
            b'"url":"http://wiki.test/\\u0007"}',
            b'{"t":"doc","address":"2","text":"sun","title":"S\\u200bo\\u00adl\\ufeff"}',
            b'{"t":"mark","cursor":"2024\\u001b]0;x\\u0007"}',
            b'{"t":"done","complete":true}')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("cursor 2024\\u{1b}]0;x\\u{7}", result.stdout)
        self.assertEqual(self.search("moon"),
                         "Luna\\u{1b}[2J\\u{202e}\thttp://wiki.test/\\u{7}\n")
        self.assertEqual(self.search("sun"), "S\\u{200b}o\\u{ad}l\\u{feff}\tplanets:2\n")

    def test_full_every_reads_every_page_when_the_last_full_read_is_old(self):
        self.assertEqual(self.run_stream("full.jsonl").returncode, 0)
        # Recent enough: the cursor goes in.
        result = self.host("run", "--full-every", "7", str(self.run_file), stream="changes.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("cursor =", self.seen_run_file.read_text())
        # Older: a run without cursor; its complete end is the new last full read.
        with sqlite3.connect(self.db) as db:
            db.execute("UPDATE corpora SET full_at = full_at - 8 * 86400")
        result = self.host("run", "--full-every", "7", str(self.run_file),
                           stream="second-full.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("the last complete run is older than 7 days; reading every page",
                      result.stderr)
        self.assertNotIn("cursor", self.seen_run_file.read_text())
        self.assertEqual(self.pages(), {"2": "Venus is hot."})
        result = self.host("run", "--full-every", "7", str(self.run_file), stream="changes.jsonl")
        self.assertIn("cursor =", self.seen_run_file.read_text())

    def test_a_cursor_belongs_to_its_kind_url_and_space(self):
        result = self.run_stream("full.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        # The same source written otherwise keeps the cursor.
        self.run_file.write_text('corpus = "planets"\nkind = "MediaWiki"\n'
                                 'url = "http://wiki.test/w/"\nspace = "0"\n')
        result = self.run_stream("changes.jsonl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('cursor = "2024-03-02T10:00:00Z"', self.seen_run_file.read_text())
        self.assertNotIn("reading every page", result.stderr)
        # Another namespace, address or kind: every page is read again, and
        # the complete run sweeps what the old source handed.
        for settings in ['kind = "mediawiki"\nurl = "http://wiki.test/w"\nspace = "4"\n',
                         'kind = "mediawiki"\nurl = "http://other.test/w"\n',
                         'kind = "confluence"\nurl = "http://wiki.test/w"\nspace = "0"\n']:
            with self.subTest(settings):
                self.run_file.write_text('corpus = "planets"\n' + settings)
                result = self.run_stream("second-full.jsonl")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("kind, url or space changed since the cursor was stored; "
                              "reading every page", result.stderr)
                self.assertNotIn("cursor", self.seen_run_file.read_text())
                self.assertEqual(self.pages(), {"2": "Venus is hot."})


def stream_of(*lines):
    """A recorded stream of the given message lines after the hello."""
    return HELLO + b"".join(line + b"\n" for line in lines)


def docs(count, first=1):
    return [b'{"t":"doc","address":"%d","text":"page %d"}' % (n, n)
            for n in range(first, first + count)]


def process_is_gone(pid):
    """Whether process `pid` has ended (reaped, or a zombie nobody waits for)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


class HostLongRunTest(unittest.TestCase):
    """Runs that take time: side by side on one database, stopped by a
    signal, listed by history."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        self.db = self.root / "pages.db"
        self.children = []

    def tearDown(self):
        for seen in self.root.glob("*.seen.pid"):
            pid = int(seen.read_text())
            if not process_is_gone(pid):
                os.kill(pid, signal.SIGKILL)
        self.folder.cleanup()

    def start(self, corpus, stream, delay=0.0, hang=False, status=0, space="0"):
        """Starts sqlite-host for `corpus` with fake-vornik writing `stream`;
        the Popen (text output)."""
        run_file = self.root / f"{corpus}.toml"
        run_file.write_text(f'corpus = "{corpus}"\nkind = "mediawiki"\n'
                            f'url = "http://wiki.test/w"\nspace = "{space}"\n',
                            encoding="utf-8")
        recorded = self.root / f"{corpus}.jsonl"
        recorded.write_bytes(stream)
        env = dict(os.environ, FAKE_VORNIK_STREAM=str(recorded),
                   FAKE_VORNIK_STATUS=str(status), FAKE_VORNIK_DELAY=str(delay),
                   FAKE_VORNIK_HANG="1" if hang else "0",
                   FAKE_VORNIK_RUN_FILE=str(self.root / f"{corpus}.seen"))
        return subprocess.Popen(
            [sys.executable, str(HOST), "--db", str(self.db), "--vornik",
             str(DATA / "fake-vornik"), "run", str(run_file)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)

    def finish(self, process, timeout=120):
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err

    def pages(self, corpus):
        """The addresses of the corpus's pages (none before the first run has
        made the tables)."""
        try:
            with sqlite3.connect(self.db) as db:
                return {address for (address,) in
                        db.execute("SELECT address FROM pages WHERE corpus = ?", (corpus,))}
        except sqlite3.OperationalError:
            return set()

    def cursor(self, corpus):
        try:
            with sqlite3.connect(self.db) as db:
                row = db.execute("SELECT cursor FROM corpora WHERE corpus = ?",
                                 (corpus,)).fetchone()
        except sqlite3.OperationalError:
            return None
        return row[0] if row else None

    def history(self, *args):
        result = subprocess.run([sys.executable, str(HOST), "--db", str(self.db), "history",
                                 *args], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def wait_until(self, condition, what, timeout=30):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail(f"waited {timeout} s for {what}")
            time.sleep(0.05)

    def test_two_corpora_on_one_database_run_side_by_side(self):
        # Each run lasts longer than SQLite's default wait for a lock (5 s),
        # which one transaction per run made the second run's end: its
        # every write waits for the other's commit.
        planets = self.start("planets", stream_of(
            *docs(40), b'{"t":"mark","cursor":"2024-03-02T10:00:00Z"}',
            b'{"t":"done","complete":true}'), delay=0.2)
        moons = self.start("moons", stream_of(
            *docs(40, first=101), b'{"t":"mark","cursor":"2024-03-03T10:00:00Z"}',
            b'{"t":"done","complete":true}'), delay=0.2, space="4")
        for name, process in (("planets", planets), ("moons", moons)):
            with self.subTest(name):
                status, out, err = self.finish(process)
                self.assertEqual(status, 0, err)
                self.assertIn("40 pages handed", out)
                self.assertNotIn("Traceback", err)
        self.assertEqual(self.pages("planets"), {str(n) for n in range(1, 41)})
        self.assertEqual(self.pages("moons"), {str(n) for n in range(101, 141)})
        self.assertEqual((self.cursor("planets"), self.cursor("moons")),
                         ("2024-03-02T10:00:00Z", "2024-03-03T10:00:00Z"))

    def test_a_wait_for_the_database_says_what_it_waits_for(self):
        holder = sqlite3.connect(self.db, isolation_level=None)
        holder.execute("CREATE TABLE held (x)")
        holder.execute("BEGIN IMMEDIATE")
        process = self.start("planets", stream_of(*docs(2), b'{"t":"done","complete":true}'))
        time.sleep(2.5)
        holder.execute("COMMIT")
        status, _, err = self.finish(process)
        self.assertEqual(status, 0, err)
        self.assertIn("planets: waiting for the database", err)
        self.assertIn("which another sqlite-host (or a program holding it open) is writing", err)
        self.assertEqual(self.pages("planets"), {"1", "2"})

    def test_a_failed_run_keeps_its_pages_deletes_and_last_mark(self):
        status, _, err = self.finish(self.start("planets", stream_of(
            *docs(3), b'{"t":"mark","cursor":"2024-03-02T10:00:00Z"}',
            b'{"t":"done","complete":false}')))
        self.assertEqual(status, 0, err)
        # Fails after its mark: the mark counts, and the pages after it stay
        # too (they are real pages; the next run from the mark hands them
        # again).
        status, _, err = self.finish(self.start("planets", stream_of(
            b'{"t":"delete","address":"1"}', *docs(1, first=4),
            b'{"t":"mark","cursor":"2024-03-04T10:00:00Z"}',
            *docs(1, first=5)), status=1))
        self.assertEqual(status, 1)
        self.assertIn("vornik failed (status 1); kept 2 handed pages and 1 deletes, "
                      "the cursor is now its last mark, 2024-03-04T10:00:00Z", err)
        self.assertEqual(self.pages("planets"), {"2", "3", "4", "5"})
        self.assertEqual(self.cursor("planets"), "2024-03-04T10:00:00Z")
        # Killed (kill -9) after a later mark: that mark counts, and the text
        # names the signal, not subprocess's negative status.
        status, _, err = self.finish(self.start("planets", stream_of(
            *docs(1, first=6), b'{"t":"mark","cursor":"resume|2024-03-04T10:00:00Z|x"}',
            *docs(1, first=7)), status=-signal.SIGKILL))
        self.assertEqual(status, 1)
        self.assertIn("vornik failed (killed by signal 9 (SIGKILL)); kept 2 handed pages and "
                      "0 deletes, the cursor is now its last mark, resume|2024-03-04T10:00:00Z|x",
                      err)
        self.assertEqual(self.pages("planets"), {"2", "3", "4", "5", "6", "7"})
        self.assertEqual(self.cursor("planets"), "resume|2024-03-04T10:00:00Z|x")
        # The next run is given that mark.
        status, _, err = self.finish(self.start("planets", stream_of(
            b'{"t":"done","complete":false}')))
        self.assertEqual(status, 0, err)
        self.assertTrue((self.root / "planets.seen").read_text().startswith(
            'cursor = "resume|2024-03-04T10:00:00Z|x"\n'))

    def test_a_signal_stops_vornik_removes_its_run_file_and_says_so(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            name = signal.Signals(number).name
            with self.subTest(name):
                corpus = name.lower()
                process = self.start(corpus, stream_of(
                    *docs(2), b'{"t":"mark","cursor":"2024-03-02T10:00:00Z"}'), hang=True)
                self.wait_until(lambda: self.cursor(corpus) is not None, "the mark")
                vornik = int((self.root / f"{corpus}.seen.pid").read_text())
                run_file = pathlib.Path((self.root / f"{corpus}.seen.path").read_text())
                self.assertTrue(run_file.exists())
                started = time.monotonic()
                process.send_signal(number)
                status, _, err = self.finish(process, timeout=30)
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(status, 128 + number, err)
                self.assertIn(f"sqlite-host: {corpus}: ended by {name}: stopped vornik", err)
                self.assertIn("removed its run file; kept 2 handed pages and 0 deletes, "
                              "the cursor is now its last mark, 2024-03-02T10:00:00Z", err)
                self.assertNotIn("Traceback", err)
                self.assertTrue(process_is_gone(vornik), "vornik outlived its host")
                self.assertFalse(run_file.exists(), "the run file was left behind")
                self.assertEqual(self.pages(corpus), {"1", "2"})
                self.assertIn(f"ended by {name}", self.history(corpus)[1])

    def test_history_lists_the_last_runs(self):
        runs = [
            (stream_of(*docs(3), b'{"t":"mark","cursor":"2024-03-02T10:00:00Z"}',
                       b'{"t":"done","complete":true}'), 0),
            (stream_of(*docs(1, first=4), b'{"t":"delete","address":"1"}',
                       b'{"t":"mark","cursor":"2024-03-03T10:00:00Z"}',
                       b'{"t":"done","complete":false}'), 0),
            (stream_of(*docs(1, first=5)), 1),
            (stream_of(*docs(1, first=2), b'{"t":"mark","cursor":"2024-03-04T10:00:00Z"}',
                       b'{"t":"done","complete":true}'), 0),
        ]
        for stream, status in runs:
            self.assertEqual(self.finish(self.start("planets", stream, status=status))[0], status)
        self.finish(self.start("moons", stream_of(b'{"t":"done","complete":true}')))
        # A host killed outright leaves its run open: shown as such once no
        # run holds the corpus.
        killed = self.start("comets", stream_of(*docs(1)), hang=True)
        self.wait_until(lambda: self.pages("comets"), "the page of comets")
        killed.kill()
        killed.wait()
        # Its vornik, left behind, holds the host's standard error open.
        os.kill(int((self.root / "comets.seen.pid").read_text()), signal.SIGKILL)
        killed.communicate()

        lines = self.history()
        self.assertEqual(lines[0].split(), ["started", "ended", "handed", "removed", "outcome",
                                            "corpus"])
        rows = []
        for line in lines[1:]:
            handed, removed, rest = line[44:].split(None, 2)
            outcome, corpus = rest.rsplit(None, 1)
            rows.append((line[:21].strip(), line[22:43].strip(), handed, removed, outcome,
                         corpus))
        # Newest first.
        self.assertEqual([row[2:] for row in rows], [
            ("1", "0", "ended without a word", "comets"),
            ("0", "0", "complete", "moons"),
            ("1", "3", "complete", "planets"),  # 3, 4 and 5 not handed: removed
            ("1", "0", "failed: vornik status 1", "planets"),
            ("1", "1", "incremental", "planets"),
            ("3", "0", "complete", "planets"),
        ])
        when = r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\dZ$"
        self.assertRegex(rows[0][0], when)
        self.assertEqual(rows[0][1], "-")
        for row in rows[1:]:
            self.assertRegex(row[0], when)
            self.assertRegex(row[1], when)
            self.assertLessEqual(row[0], row[1])
        self.assertEqual(len(self.history("planets")), 5)
        self.assertEqual(len(self.history("--limit", "2")), 3)

if __name__ == "__main__":
    unittest.main()
