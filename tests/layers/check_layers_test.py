"""Tests of check-layers: which includes each layer may make, which
libraries each module may link, and that a tree breaking a rule fails naming
the file, the line and the rule."""

import contextlib
import importlib.machinery
import importlib.util
import io
import pathlib
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
_loader = importlib.machinery.SourceFileLoader("check_layers", str(HERE / "check-layers"))
_spec = importlib.util.spec_from_loader("check_layers", _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)


class RuleTest(unittest.TestCase):
    # (including file, included file, None when allowed or a piece of the rule)
    CASES = [
        ("base/json/json_reader.cc", "base/text/utf8.h", None),
        ("base/os/os_error.cc", "base/result.h", None),
        ("base/text/utf8.cc", "protocol/messages.h", "points down the layers"),
        ("protocol/run_file.cc", "base/json/json_value.h", None),
        ("protocol/run_file.cc", "src/http/address.h", "points down the layers"),
        ("src/html/html_text.cc", "src/xml/entities.h", None),
        ("src/xml/entities.cc", "src/html/html_text.h", "points down the layers"),
        # The generic modules of one level know nothing of each other: the
        # HTTP client quotes answers as they came.
        ("src/http/http_client.cc", "src/html/html_text.h", "know nothing of each other"),
        ("src/html/html_text.cc", "src/http/http_client.h", "know nothing of each other"),
        ("src/http/retry.cc", "src/date/timestamp.h", "know nothing of each other"),
        ("src/http/http_client.cc", "src/xml/entities.h", None),
        ("src/reader/error_page_words.cc", "src/html/html_to_text.h", None),
        ("src/reader/read_item.h", "src/http/http_client.h", None),
        ("src/http/http_client.cc", "src/reader/read_item.h", "points down the layers"),
        ("src/date/timestamp.cc", "src/reader/read_item.h", "points down the layers"),
        ("src/mediawiki/steps.cc", "src/reader/read_item.h", None),
        ("src/mediawiki/steps.cc", "protocol/messages.h", None),
        ("src/reader/read_item.h", "src/mediawiki/steps.h", "points down the layers"),
        ("src/http/remedies.cc", "src/confluence/address.h", "points down the layers"),
        ("src/mediawiki/steps.cc", "src/confluence/address.h", "another kind"),
        ("src/confluence/reader.cc", "src/mediawiki/steps.h", "another kind"),
        # A future kind is any other folder under src/.
        ("src/gitwiki/reader.cc", "src/mediawiki/steps.h", "another kind"),
        ("src/gitwiki/reader.cc", "src/run.h", "points down the layers"),
        ("src/mediawiki/steps.cc", "src/wiki_settings.h", "points down the layers"),
        ("src/run.cc", "src/mediawiki/mediawiki_reader.h", None),
        ("src/run.cc", "src/confluence/confluence_reader.h", None),
        ("src/run.cc", "tests/support/runner.h", "only test code"),
        ("src/mediawiki/steps.cc", "tests/fakes/fake_api.h", "only test code"),
        # Test code: its folder's rules, and tests/ besides.
        ("src/mediawiki/steps_test.cc", "tests/fakes/fake_api.h", None),
        ("src/mediawiki/steps_test.cc", "src/confluence/address.h", "another kind"),
        ("src/http/client_test.cc", "src/run.h", "points down the layers"),
        ("base/json/json_reader_test.cc", "tests/support/capture.h", None),
        ("tests/shapes/mutation.cc", "src/mediawiki/steps.h", None),
        ("tests/shapes/mutation.cc", "src/confluence/address.h", None),
        ("tests/support/client.h", "src/http/http_client.h", None),
        ("fuzz/fuzz_input.cc", "fuzz/fuzz_input.h", None),
        ("fuzz/shape_fuzz.cc", "tests/shapes/mutation.h", None),
        ("bench/json_bench.cc", "tests/support/server.h", None),
        ("tests/support/server.h", "fuzz/fuzz_input.h", "never bench/ or fuzz/"),
        ("src/run.cc", "examples/host.h", "by its path from the root"),
        ("src/run.cc", "run.h", "by its path from the root"),
    ]

    def test_cases(self):
        for source, target, rule in self.CASES:
            with self.subTest(f"{source} -> {target}"):
                broken = check.broken_rule(source, target)
                if rule is None:
                    self.assertIsNone(broken)
                else:
                    self.assertIsNotNone(broken)
                    self.assertIn(rule, broken)


class LinkTest(unittest.TestCase):
    CMAKE = {
        "src/html/CMakeLists.txt": "vornik_module(vornik_html\n  SOURCES a.cc\n  LIBS vornik_xml)\n",
        "src/xml/CMakeLists.txt": "vornik_module(vornik_xml SOURCES b.cc)\n",
        "src/reader/CMakeLists.txt":
            "# LIBS vornik_core in a comment links nothing\n"
            "vornik_module(vornik_reader\n  SOURCES c.cc\n  TESTS c_test.cc\n"
            "  LIBS vornik_http vornik_html\n  TEST_LIBS vornik_test_support)\n",
        "src/http/CMakeLists.txt":
            "vornik_module(vornik_http\n  SOURCES d.cc\n  LIBS vornik_xml CURL::libcurl)\n",
        "src/CMakeLists.txt": "vornik_module(vornik_core SOURCES run.cc LIBS vornik_reader)\n",
    }

    def test_links_down_the_layers_pass(self):
        self.assertEqual(check.link_problems(self.CMAKE), [])

    def test_each_link_up_or_across_is_named_with_its_place(self):
        files = dict(self.CMAKE)
        files["src/http/CMakeLists.txt"] = (
            "vornik_module(vornik_http\n  SOURCES d.cc\n"
            "  LIBS vornik_xml vornik_html CURL::libcurl)\n"
            "target_link_libraries(vornik_http PRIVATE vornik_reader)\n")
        found = check.link_problems(files)
        self.assertEqual(len(found), 2, found)
        self.assertIn("src/http/CMakeLists.txt:3: vornik_http links vornik_html: src/http/ may "
                      "not include src/html/: the generic modules of one level know nothing "
                      "of each other", found)
        self.assertTrue(found[1].startswith(
            "src/http/CMakeLists.txt:4: vornik_http links vornik_reader: src/http/ may not "
            "include src/reader/: an include points down the layers"), found)


class TreeTest(unittest.TestCase):
    def run_check(self, files, cmake=None):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for path, text in files.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(text, encoding="utf-8")
            for path, text in (cmake or {}).items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(text, encoding="utf-8")
            # A file outside the source folders is not read.
            (root / "examples").mkdir()
            (root / "examples" / "host.cc").write_text('#include "src/run.h"\n')
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = check.main([str(root)])
            return status, out.getvalue()

    TREE = {
        "base/result.h": "",
        "base/text/utf8.h": '#include "base/result.h"\n',
        "src/http/http_client.h": '#include <string>\n#include "base/text/utf8.h"\n',
        "src/mediawiki/reader.cc": '#include "src/http/http_client.h"\n',
        "src/run.h": '#include "src/mediawiki/reader.h"\n',
        "src/mediawiki/reader.h": "",
    }

    def test_tree_keeping_the_layers_passes(self):
        status, out = self.run_check(self.TREE)
        self.assertEqual(status, 0, out)

    def test_each_broken_rule_is_named_with_its_place(self):
        files = dict(self.TREE)
        files["src/http/http_client.h"] += '// note\n  #  include "src/mediawiki/reader.h"\n'
        files["src/confluence/reader.cc"] = '\n#include "src/mediawiki/reader.h"\n'
        files["src/run.h"] += '#include "src/missing.h"\n'
        status, out = self.run_check(files)
        self.assertEqual(status, 1, out)
        self.assertIn('src/http/http_client.h:4: includes "src/mediawiki/reader.h": '
                      'src/http/ may not include the kind folder src/mediawiki/', out)
        self.assertIn('src/confluence/reader.cc:2: includes "src/mediawiki/reader.h": '
                      'the kind folder src/confluence/ may not include the kind folder '
                      'src/mediawiki/: a kind never includes another kind', out)
        self.assertIn('src/run.h:2: includes "src/missing.h"', out)
        self.assertNotIn("examples", out)

    def test_a_link_that_breaks_the_layers_fails(self):
        cmake = {
            "src/http/CMakeLists.txt": "vornik_module(vornik_http SOURCES a.cc LIBS vornik_html)\n",
            "src/html/CMakeLists.txt": "vornik_module(vornik_html SOURCES b.cc)\n",
        }
        status, out = self.run_check(self.TREE, cmake)
        self.assertEqual(status, 1, out)
        self.assertIn("src/http/CMakeLists.txt:1: vornik_http links vornik_html", out)


if __name__ == "__main__":
    unittest.main()
