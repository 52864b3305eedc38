"""Tests of check-format: a tree as clang-format-14 has it passes, and one
whose file differs fails naming that file alone, also without .git."""

import contextlib
import importlib.machinery
import importlib.util
import io
import pathlib
import shutil
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
_loader = importlib.machinery.SourceFileLoader("check_format", str(HERE / "check-format"))
_spec = importlib.util.spec_from_loader("check_format", _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)

FORMATTED = "int twice(int x) { return 2 * x; }\n"


@unittest.skipIf(shutil.which("clang-format-14") is None, "clang-format-14 is not installed")
class CheckFormatTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            shutil.copy(HERE.parent / ".clang-format", root / ".clang-format")
            for path, text in files.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(text, encoding="utf-8")
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = check.main([str(root)])
            return status, out.getvalue()

    def test_formatted_tree_passes(self):
        status, out = self.run_check({"src/a.cc": FORMATTED, "base/b.h": FORMATTED})
        self.assertEqual(status, 0, out)

    def test_each_differing_file_is_named(self):
        status, out = self.run_check({
            "src/a.cc": FORMATTED,
            "src/http/b.cc": "int  twice(int x){return 2*x;}\n",
            "tests/c.h": '#include "z.h"\n#include "a.h"\n',
            # Not C++: not read.
            "scripts/d.py": "x  =  1\n",
        })
        self.assertEqual(status, 1, out)
        self.assertIn("  src/http/b.cc\n", out)
        self.assertIn("  tests/c.h\n", out)
        self.assertNotIn("a.cc", out)
        self.assertNotIn("d.py", out)

    def test_missing_program_is_a_skip(self):
        with contextlib.redirect_stdout(io.StringIO()):
            status = check.main(["--clang-format", "clang-format-none", str(HERE.parent)])
        self.assertEqual(status, check.SKIPPED)


if __name__ == "__main__":
    unittest.main()
