"""Every example run file is one vornik accepts: it reads it, checks the
settings, resolves the token variable, writes the hello and fails only at
the first request, which goes to a proxy on 127.0.0.1 that refuses its
tunnel (a refusal is never asked again, so the run fails at once). The
examples that schedule the reference host are units systemd accepts and a
cron line that runs it, once at a time.

Usage: run_files_test.py VORNIK"""

import http.server
import os
import pathlib
import configparser
import fcntl
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = pathlib.Path(__file__).resolve().parent
VORNIK = sys.argv[1] if len(sys.argv) > 1 else "vornik"
HELLO = ('{"t":"hello","interface":1,"adapter":"tarvik/wiki","ends":true,"divisible":false,'
         '"address_space":"per-corpus","indexing":{"mode":"full_text"},'
         '"catalog_version":"wiki-2"}\n')


class RefusingProxy(http.server.BaseHTTPRequestHandler):
    """Refuses every tunnel, as a proxy that may not reach the host does."""
    def do_CONNECT(self):
        self.send_response(403)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *_args):
        pass


class RunFilesTest(unittest.TestCase):
    def setUp(self):
        self.proxy = http.server.HTTPServer(("127.0.0.1", 0), RefusingProxy)
        threading.Thread(target=self.proxy.serve_forever, daemon=True).start()
        self.addCleanup(self.proxy.server_close)
        self.addCleanup(self.proxy.shutdown)

    def test_every_example_is_accepted(self):
        run_files = sorted(HERE.glob("*.toml"))
        self.assertGreaterEqual(len(run_files), 5)
        for run_file in run_files:
            with self.subTest(run_file.name):
                text = run_file.read_text(encoding="utf-8")
                env = {k: v for k, v in os.environ.items()
                       if not k.lower().endswith("_proxy")}
                port = self.proxy.server_address[1]
                env["ALL_PROXY"] = f"http://127.0.0.1:{port}"
                for name in re.findall(r'^token = "env:(\w+)"', text, re.MULTILINE):
                    env[name] = "user@example.com:example-token" if "CLOUD" in name \
                        else "example-token"
                result = subprocess.run(
                    [VORNIK, "--tarvik-interface", "1", "--config", str(run_file)],
                    capture_output=True, text=True, env=env, timeout=120)
                self.assertEqual(result.stdout, HELLO, result.stderr)
                self.assertRegex(result.stderr,
                                 r"^vornik: https://[^ ?]+: CONNECT proxy failed: the proxy "
                                 r"answered with status 403 \(through the proxy "
                                 rf"http://127\.0\.0\.1:{port} \(from ALL_PROXY\)\)\n$")
                self.assertEqual(result.returncode, 1)

    def test_quoted_texts_are_texts_vornik_prints(self):
        # A comment quoting vornik ("#   vornik: …", wrapped over "#   "
        # lines) quotes pieces of a text of doc/messages.md; "(...)" leaves
        # a part out, and the address after "vornik: " is the example's own.
        printed = [line.strip() for line in
                   (HERE.parent / "doc" / "messages.md").read_text(encoding="utf-8").splitlines()
                   if line.startswith("    vornik: ")]
        quotes = []
        for run_file in sorted(HERE.glob("*.toml")):
            block = None
            for line in run_file.read_text(encoding="utf-8").splitlines() + [""]:
                if line.startswith("#   vornik: "):
                    if block is not None:
                        quotes.append((run_file.name, block))
                    block = line[4:]
                elif block is not None and line.startswith("#   "):
                    block += " " + line[4:]
                elif block is not None:
                    quotes.append((run_file.name, block))
                    block = None
        for name, quote in quotes:
            text = re.sub(r"^vornik: \S+?(: | answered)", r"\1", quote)
            for piece in (part.strip() for part in text.split("(...)")):
                with self.subTest(file=name, piece=piece):
                    self.assertTrue(any(piece in line for line in printed), piece)
        self.assertTrue(quotes)


HOST = HERE / "sqlite-host" / "sqlite-host"
INSTALLED_HOST = "/usr/share/doc/vornik/examples/sqlite-host/sqlite-host"
STATE = "/var/lib/vornik"


def unit(name):
    """A unit file's sections, as systemd reads them (keys may repeat)."""
    parser = configparser.ConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    parser.read_string((HERE / name).read_text(encoding="utf-8"))
    return parser


class SchedulingExamplesTest(unittest.TestCase):
    def test_the_service_runs_the_host_and_stops_it_with_sigterm_alone(self):
        service = unit("sqlite-host@.service")["Service"]
        self.assertEqual(service["Type"], "oneshot")
        self.assertEqual(service["ExecStart"].split()[:4],
                         [INSTALLED_HOST, "--db", f"{STATE}/pages.db", "run"])
        self.assertEqual(service["ExecStart"].split()[-1], f"{STATE}/%i.toml")
        # The host stops its vornik itself and says so; SIGTERM to the whole
        # group would end vornik under it.
        self.assertEqual(service["KillMode"], "mixed")
        self.assertEqual(service["StateDirectory"], "vornik")
        timer = unit("sqlite-host@.timer")
        self.assertIn("OnCalendar", timer["Timer"])
        self.assertEqual(timer["Install"]["WantedBy"], "timers.target")

    def test_systemd_accepts_the_units(self):
        analyze = shutil.which("systemd-analyze")
        if analyze is None:
            self.skipTest("no systemd-analyze")
        with tempfile.TemporaryDirectory() as folder:
            # An instance of each, with the host where this checkout has it
            # (verify checks that the program exists), a user that exists,
            # and no man page (verify opens it, and it exists once installed).
            for suffix in ("service", "timer"):
                text = (HERE / f"sqlite-host@.{suffix}").read_text(encoding="utf-8")
                text = text.replace(INSTALLED_HOST, str(HOST))
                text = re.sub(r"^(User|Group)=vornik$", r"\1=root", text, flags=re.MULTILINE)
                text = re.sub(r"^Documentation=man:.*\n", "", text, flags=re.MULTILINE)
                pathlib.Path(folder, f"sqlite-host@corpus.{suffix}").write_text(text)
            result = subprocess.run(
                [analyze, "verify", f"{folder}/sqlite-host@corpus.service",
                 f"{folder}/sqlite-host@corpus.timer"],
                capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn(folder, result.stderr + result.stdout)

    def test_the_cron_line_runs_the_host_once_at_a_time(self):
        lines = [line for line in (HERE / "sqlite-host.cron").read_text().splitlines()
                 if line.strip() and not line.startswith("#")]
        self.assertEqual(len(lines), 1)
        fields = lines[0].split(None, 6)
        minute, hour, day, month, weekday, user, command = fields
        self.assertTrue(minute.isdigit() and 0 <= int(minute) <= 59, minute)
        self.assertEqual([hour, day, month, weekday], ["*"] * 4)
        self.assertEqual(user, "vornik")
        self.assertTrue(command.startswith(f"flock -n {STATE}/"), command)
        self.assertNotIn("%", command)  # cron reads % as a line break
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            bin_folder = root / "bin"
            bin_folder.mkdir()
            (bin_folder / "vornik").symlink_to(HERE / "sqlite-host" / "testdata" / "fake-vornik")
            (root / "handbook.toml").write_text(
                'corpus = "handbook"\nkind = "confluence"\nurl = "https://wiki.test"\n'
                'space = "HB"\n')
            (root / "handbook.env").write_text("HANDBOOK_TOKEN=example-token\n")
            stream = root / "stream.jsonl"
            stream.write_text(HELLO + '{"t":"doc","address":"1","text":"Welcome"}\n'
                              '{"t":"done","complete":true}\n')
            local = command.replace(INSTALLED_HOST, str(HOST)).replace(STATE, folder)
            env = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}",
                       FAKE_VORNIK_STREAM=str(stream), FAKE_VORNIK_RUN_FILE=str(root / "seen"))

            def run_line():
                return subprocess.run(["sh", "-c", local], env=env, capture_output=True,
                                      text=True, timeout=120)

            # While the last run holds the lock, the line starts nothing.
            with open(root / "handbook.cron.lock", "a") as held:
                fcntl.flock(held, fcntl.LOCK_EX)
                skipped = run_line()
            self.assertNotEqual(skipped.returncode, 0)
            self.assertFalse((root / "seen").exists(), "a run started beside the last")
            result = run_line()
            self.assertEqual(result.returncode, 0, (root / "handbook.log").read_text())
            self.assertIn("handbook: 1 pages handed", (root / "handbook.log").read_text())
            self.assertIn('corpus = "handbook"', (root / "seen").read_text())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
