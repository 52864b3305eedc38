"""Every example run file is one vornik accepts: it reads it, checks the
settings, resolves the token variable, writes the hello and fails only at
the first request, which goes to a proxy on 127.0.0.1 that refuses its
tunnel (a refusal is never asked again, so the run fails at once).

Usage: run_files_test.py VORNIK"""

import http.server
import os
import pathlib
import re
import subprocess
import sys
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
