"""sqlite-host with the real vornik against a real MediaWiki: a full read, a
round of changes, an incremental read; after each, the database holds the
wiki's pages of namespace 0 at their current titles and revision times.

Usage: sqlite_host_wiki_test.py VORNIK SCRIPTS WIKI_DIR PORT
The wiki is made and seeded beforehand (tests/mediawiki/wiki_fixture); when
it could not be installed, WIKI_DIR.unavailable says why and the test reports
itself skipped."""

import json
import os
import pathlib
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

HOST = pathlib.Path(__file__).resolve().parent / "sqlite-host"
VORNIK, SCRIPTS, WIKI_DIR, PORT = sys.argv[1:5] if len(sys.argv) >= 5 else [""] * 4
WIKI = f"http://127.0.0.1:{PORT}/w"
PROXY_VARIABLES = ["ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy",
                   "HTTP_PROXY", "http_proxy"]


def api(**query):
    """One api.php answer, straight from the wiki (no proxy)."""
    query.update(format="json", formatversion="2")
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(f"{WIKI}/api.php?{urllib.parse.urlencode(query)}", timeout=60) as answer:
        return json.load(answer)


def wiki_pages():
    """page id -> (title, revision time, is a redirect) for namespace 0."""
    pages = {}
    more = {}
    while True:
        answer = api(action="query", generator="allpages", gapnamespace="0", gaplimit="500",
                     prop="revisions|info", rvprop="timestamp", **more)
        for page in answer["query"]["pages"]:
            pages[str(page["pageid"])] = (page["title"], page["revisions"][0]["timestamp"],
                                          bool(page.get("redirect")))
        if "continue" not in answer:
            return pages
        more = {"gapcontinue": answer["continue"]["gapcontinue"]}


class SqliteHostWikiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        unavailable = pathlib.Path(WIKI_DIR + ".unavailable")
        if unavailable.exists():
            raise unittest.SkipTest("no MediaWiki to test against: " + unavailable.read_text())
        cls.folder = tempfile.TemporaryDirectory(prefix="sqlite-host-wiki-")
        cls.root = pathlib.Path(cls.folder.name)
        cls.db = cls.root / "pages.db"
        cls.run_file = cls.root / "wiki.toml"
        cls.run_file.write_text(f'corpus = "wiki"\nkind = "mediawiki"\nurl = "{WIKI}"\n')

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def host(self, *args):
        env = {k: v for k, v in os.environ.items() if k not in PROXY_VARIABLES}
        result = subprocess.run([sys.executable, str(HOST), "--db", str(self.db),
                                 "--vornik", VORNIK, *args],
                                capture_output=True, text=True, env=env, timeout=900)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def stored(self):
        with sqlite3.connect(self.db) as db:
            pages = {address: (title, published, url) for address, title, published, url in
                     db.execute("SELECT address, title, published, url FROM pages")}
            cursor = db.execute("SELECT cursor FROM corpora WHERE corpus = 'wiki'").fetchone()[0]
        return pages, cursor

    def expect_database_matches_wiki(self):
        pages, _ = self.stored()
        wiki = wiki_pages()
        for page_id, (title, timestamp, redirect) in wiki.items():
            if page_id not in pages:
                self.fail(f"page {page_id} ({title}{', a redirect' if redirect else ''}) "
                          "is missing from the database")
            self.assertEqual(pages[page_id][0], title, page_id)
            self.assertEqual(pages[page_id][1], timestamp, f"page {page_id} ({title}) is stale")
            self.assertTrue(pages[page_id][2].startswith(f"http://127.0.0.1:{PORT}/wiki/"))
        for page_id, (title, _, _) in pages.items():
            self.assertIn(page_id, wiki, f"page {page_id} ({title}) is gone from the wiki "
                                         "but not from the database")

    def test_full_read_changes_and_incremental_read(self):
        out = self.host("run", str(self.run_file))
        self.assertIn("complete run", out)
        self.expect_database_matches_wiki()
        pages, first_cursor = self.stored()
        # The wiki's newest change, of any kind, when the full read began.
        self.assertGreaterEqual(first_cursor,
                                max(published for _, published, _ in pages.values()))

        seed = subprocess.run([os.path.join(SCRIPTS, "seed-wiki"), "more", "--dir", WIKI_DIR],
                              capture_output=True, text=True, timeout=900)
        self.assertEqual(seed.returncode, 0, seed.stderr)
        round_start = seed.stdout.strip()

        out = self.host("run", str(self.run_file))
        self.assertNotIn("complete run", out)
        self.expect_database_matches_wiki()
        _, cursor = self.stored()
        self.assertGreaterEqual(cursor, round_start)
        self.assertGreater(cursor, first_cursor)

        found = self.host("search", "Jupiter")
        self.assertIn(f"Jupiter\thttp://127.0.0.1:{PORT}/wiki/Jupiter\n", found)

    def start_host(self, db, corpus):
        """sqlite-host run of namespace 0 as `corpus`, on `db`: the Popen."""
        run_file = self.root / f"{corpus}.toml"
        run_file.write_text(f'corpus = "{corpus}"\nkind = "mediawiki"\nurl = "{WIKI}"\n')
        env = {k: v for k, v in os.environ.items() if k not in PROXY_VARIABLES}
        return subprocess.Popen([sys.executable, str(HOST), "--db", str(db), "--vornik", VORNIK,
                                 "run", str(run_file)], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env)

    def test_two_corpora_on_one_database_side_by_side(self):
        db = self.root / "shared.db"
        runs = [self.start_host(db, corpus) for corpus in ("left", "right")]
        for process in runs:
            out, err = process.communicate(timeout=900)
            self.assertEqual(process.returncode, 0, err)
            self.assertIn("complete run", out)
            self.assertNotIn("Traceback", err)
        with sqlite3.connect(db) as shared:
            counts = dict(shared.execute("SELECT corpus, count(*) FROM pages GROUP BY corpus"))
        self.assertEqual(counts["left"], counts["right"])
        self.assertEqual(counts["left"], len(wiki_pages()))

    def test_sigterm_ends_its_vornik_and_removes_the_run_file(self):
        db = self.root / "stopped.db"
        process = self.start_host(db, "stopped")
        deadline = time.monotonic() + 120
        while True:
            try:
                with sqlite3.connect(db) as stopped:
                    if stopped.execute("SELECT count(*) FROM pages").fetchone()[0]:
                        break
            except sqlite3.OperationalError:
                pass
            self.assertLess(time.monotonic(), deadline, "no page came")
            time.sleep(0.1)
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 128 + signal.SIGTERM, err)
        self.assertIn("sqlite-host: stopped: ended by SIGTERM: stopped vornik", err)
        self.assertFalse(list(self.root.glob(".sqlite-host-*.toml")), "a run file was left")
        for cmdline in pathlib.Path("/proc").glob("[0-9]*/cmdline"):
            try:
                self.assertNotIn(str(self.root).encode(), cmdline.read_bytes(),
                                 "vornik outlived its host")
            except OSError:
                pass


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
