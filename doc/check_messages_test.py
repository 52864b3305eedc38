"""Tests of check-messages: which literals count as failure texts, that a
text missing from the reference fails the check, named with its place, and
that a text of the reference nothing builds any more fails it too."""

import contextlib
import importlib.machinery
import importlib.util
import io
import pathlib
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
_loader = importlib.machinery.SourceFileLoader("check_messages", str(HERE / "check-messages"))
_spec = importlib.util.spec_from_loader("check_messages", _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)


def pieces_of(code):
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "code.cc"
        path.write_text(code, encoding="utf-8")
        return [piece for _, piece in check.texts_in_file(path)]


class ExtractionTest(unittest.TestCase):
    CASES = [
        # (what, code, expected pieces)
        ("a construction, adjacent literals joined",
         'return Failure{"`a` is " + x + ", and is "\n  "joined"};',
         ["`a` is ", ", and is joined"]),
        ("a function returning Failure: its whole body, and a constant it names",
         'constexpr char kEof[] = "EOF while parsing";\n'
         'Failure eof_failure(int c) {\n  if (c) return with(kEof);\n'
         '  return with("trailing comma");\n}',
         ["EOF while parsing", "trailing comma"]),
        ("a function returning FailureText, or an optional one",
         'FailureText describe_fault(int c) {\n'
         '  if (c) return "host not found";\n  return "io: " + d;\n}\n'
         'std::optional<FailureText> remedy(bool a) {\n  if (a) return "check `space`";\n'
         '  return std::nullopt;\n}',
         ["host not found", "io: ", "check `space`"]),
        ("pieces without letters, and line feeds",
         'return Failure{path + ": " + "`" + "frame at\\n  |\\n"};',
         ["frame at"]),
        ("comments, other literals and functions of other types are not texts",
         '// return Failure{"commented out"};\n/* fail("old") */\n'
         'std::string html_to_text(int) { return "article"; }\n'
         'std::string describe_page(int) { return "named like a text"; }\n'
         'address += "&prop=text";\nif (failure == "x") {}\n'
         'bool is_fail(int) { return fail("not a construction"); }',
         []),
        ("the first literal of a shape declaration, not its member names",
         'const Shape PAGE{"a page object", JSON_OBJECT, {{"pageid", &NUMBER}}};\n'
         'extern const Shape STRING;',
         ["a page object"]),
        ("a raw literal",
         'return Failure{R"(say "hi")"};',
         ['say "hi"']),
    ]

    def test_cases(self):
        for what, code, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual(pieces_of(code), expected)


class StillWrittenTest(unittest.TestCase):
    PIECES = ["connection failed", "`url` is ", ", and is the address of the wiki", "io: "]
    CASES = [
        # (what, reference text, still written)
        ("a text holding a piece", "vornik: {address}: connection failed", True),
        ("each part between placeholders",
         "vornik: `url` is {url}, and is the address of the wiki", True),
        ("a short piece before a placeholder", "vornik: {address}: io: {detail}", True),
        ("an example quoting a piece",
         "vornik: https://wiki.example/w/api.php: connection failed", True),
        ("placeholders and glue only", "vornik: {address}: {detail}", True),
        ("a frame's line", "  |       ^", True),
        ("a text no piece of which is built", "vornik: {address}: host not found", False),
        ("a piece only inside a placeholder is not written",
         "vornik: {address}: {the connection failed} late", False),
        ("nor one spanning a placeholder", "vornik: `url` {x}is gone", False),
        ("the prefix alone is no piece", "vornik: the page vanished", False),
    ]

    def test_cases(self):
        for what, text, written in self.CASES:
            with self.subTest(what):
                self.assertEqual(check.is_still_written(text, self.PIECES), written)


class CheckTest(unittest.TestCase):
    def run_check(self, reference_text):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "src").mkdir()
            (root / "src" / "reader.cc").write_text(
                'Status f() {\n  return Failure{"the wiki\'s `" + key + "` is odd"};\n}\n'
                'Status g() { return Failure{"connection failed"}; }\n',
                encoding="utf-8")
            # Test code is not read.
            (root / "src" / "reader_test.cc").write_text(
                'auto x = Failure{"only in a test"};', encoding="utf-8")
            (root / "src" / "fake_api.h").write_text(
                'auto x = Failure{"only in a fake"};', encoding="utf-8")
            reference = root / "messages.md"
            reference.write_text(reference_text, encoding="utf-8")
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = check.main(["--reference", str(reference), str(root / "src")])
            return status, out.getvalue()

    def test_complete_reference_passes(self):
        status, out = self.run_check(
            "# texts\n\n    vornik: the wiki's `{key}` is odd\n\n"
            "text\n\n    vornik: {address}: connection failed\n")
        self.assertEqual(status, 0, out)

    def test_missing_text_is_named_with_its_place(self):
        # Outside an indented block the text does not count.
        status, out = self.run_check(
            "# texts\n\nconnection failed\n\n    vornik: the wiki's `{key}` is odd\n")
        self.assertEqual(status, 1)
        self.assertIn("reader.cc:4: 'connection failed'", out)
        self.assertNotIn("is odd", out)
        self.assertNotIn("only in a", out)

    def test_text_nothing_builds_is_named_with_its_line(self):
        status, out = self.run_check(
            "# texts\n\n    vornik: the wiki's `{key}` is odd\n"
            "    vornik: {address}: connection failed\n\n"
            "## gone\n\n    vornik: {address}: the space is closed\n")
        self.assertEqual(status, 1)
        self.assertIn("messages.md:8: 'vornik: {address}: the space is closed'", out)
        self.assertNotIn("is odd'", out)

    def test_exemption_covers_its_block_alone(self):
        reference = ("# texts\n\n    vornik: the wiki's `{key}` is odd\n"
                     "    vornik: {address}: connection failed\n\n"
                     "<!-- check-messages: not written by the sources: libcurl's words -->\n\n"
                     "    vornik: {address}: Could not resolve host\n\n"
                     "After it.\n\n    vornik: {address}: the space is closed\n")
        status, out = self.run_check(reference)
        self.assertEqual(status, 1)
        self.assertNotIn("Could not resolve host", out)
        self.assertIn("messages.md:12: 'vornik: {address}: the space is closed'", out)


if __name__ == "__main__":
    unittest.main()
