/*
 * Checks how a run file is read, from bytes on disk to the settings looked up in it, and pins the
 * failure texts. Cases that need only text go to parse_run_file under the made-up path "f", while
 * those about file kinds, sizes and path names put real files in the test folder and go to
 * load_run_file. Several tests walk a table of cases, and in two of them an empty expected error
 * means that the case must load. Files made by write_temp stay until the program ends; tests with
 * a folder of their own remove it themselves.
 */
#include "protocol/run_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vornik {
namespace {

// The files write_temp wrote, removed when the test program ends.
struct WrittenFiles {
  std::vector<std::string> paths;
  ~WrittenFiles() {
    for (const std::string& path : paths) std::filesystem::remove(path);
  }
} written_files;

std::string write_temp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + "/" + name;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed out. Binary mode keeps the bytes as given, and an existing file
  // of the same name is overwritten.
  std::ofstream(path, std::ios::binary) << text;
  written_files.paths.push_back(path);
  return path;
}

TEST(LoadRunFile, TakesCorpusAndCursorOutOfTheSettings) {
  std::string path = write_temp("ok.toml",
                                "corpus = \"wiki\"\ncursor = \"2024-01-01T00:00:00Z\"\n"
                                "kind = \"mediawiki\"\nother = 5\n[wiki]\nurl = \"x\"\n");
  Result<RunFile> run_file = load_run_file(path);
  ASSERT_TRUE(run_file.ok()) << run_file.error();
  EXPECT_EQ(run_file->corpus, "wiki");
  EXPECT_EQ(run_file->cursor, "2024-01-01T00:00:00Z");
  EXPECT_FALSE(has_setting(*run_file, "corpus"));
  EXPECT_FALSE(has_setting(*run_file, "cursor"));
  EXPECT_EQ(*required_setting(*run_file, "kind"), "mediawiki");
  // Keys inside tables are never settings.
  EXPECT_EQ(required_setting(*run_file, "url").error(), "this corpus needs a `url`");
}

// A cursor of another type is dropped without a failure: the unquoted 2024-01-01T00:00:00Z is a
// TOML date-time and 7 an integer, so both give nullopt. An empty string is kept, distinct from no
// cursor.
TEST(LoadRunFile, CursorOnlyWhenAString) {
  struct Case {
    const char* text;
    std::optional<std::string> cursor;
  } cases[] = {
      {"corpus = \"c\"\n", std::nullopt},
      {"corpus = \"c\"\ncursor = \"\"\n", std::string()},
      {"corpus = \"c\"\ncursor = 2024-01-01T00:00:00Z\n", std::nullopt},
      {"corpus = \"c\"\ncursor = 7\n", std::nullopt},
  };
  for (const auto& c : cases) {
    Result<RunFile> run_file = parse_run_file(c.text, "f");
    ASSERT_TRUE(run_file.ok()) << c.text;
    EXPECT_EQ(run_file->cursor, c.cursor) << c.text;
  }
}

TEST(LoadRunFile, Failures) {
  struct Case {
    // A std::string, so that a text can hold NUL bytes. The last row passes its length because a
    // bare literal would end at the first NUL: 13 bytes of corpus line, 12 of token=secret, a NUL,
    // 9 of PATH=/bin and a NUL make 36.
    std::string text;
    std::string error;
  } cases[] = {
      {"kind = \"x\"\n", "f: no `corpus`"},
      {"[corpus]\nname = \"x\"\n", "f: no `corpus`"},
      {"corpus = 3\n", "f: no `corpus`"},
      {"corpus = \"x\"\nurl = \n",
       "f: TOML parse error at line 2, column 7\n"
       "  |\n"
       "2 | url = \n"
       "  |       ^\n"
       "Error while parsing key-value pair: expected value, saw '\\n'\n"},
      {"x = \"\xc3\xa9\" y\n",
       "f: TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | x = \"\xc3\xa9\" y\n"
       "  |         ^\n"
       "Error while parsing key-value pair: expected a comment or whitespace, saw 'y'\n"},
      {"corpus = \"x\"\n\n\n\n\n\n\n\n\n[t]\n[t]\n",
       "f: TOML parse error at line 11, column 1\n"
       "   |\n"
       "11 | [t]\n"
       "   | ^\n"
       "Error while parsing table header: cannot redefine existing table 't'\n"},
      // The quoted line and the wording show control and bidirectional
      // characters escaped (the caret moved on by what the escapes add
      // before the fault); a tab stays a tab.
      {"corpus = \"x\"\nx = \"a\x1b[2J\a\" \t y\n",
       "f: TOML parse error at line 2, column 7\n"
       "  |\n"
       "2 | x = \"a\\u{1b}[2J\\u{7}\" \t y\n"
       "  |       ^\n"
       "Error while parsing string: unescaped control characters other than "
       "TAB (U+0009) are explicitly prohibited\n"},
      {"\x1b = 1 \xE2\x80\xAE y\n",
       "f: TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | \\u{1b} = 1 \\u{202e} y\n"
       "  | ^\n"
       "Error while parsing root table: expected keys, tables, whitespace or "
       "comments, saw '\\u001B'\n"},
      {"x = 1 \xE2\x80\xAE y\n",
       "f: TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | x = 1 \\u{202e} y\n"
       "  |       ^\n"
       "Error while parsing key-value pair: expected a comment or whitespace, "
       "saw '\\u{202e}'\n"},
      {"a = \"\x1b\x1b\" b\n",
       "f: TOML parse error at line 1, column 6\n"
       "  |\n"
       "1 | a = \"\\u{1b}\\u{1b}\" b\n"
       "  |      ^\n"
       "Error while parsing string: unescaped control characters other than "
       "TAB (U+0009) are explicitly prohibited\n"},
      // A NUL byte is no TOML text; the file is never quoted.
      {std::string("corpus = \"x\"\ntoken=secret\0PATH=/bin\0", 36),
       "f: holds a NUL byte; a run file is TOML text"},
  };
  for (const auto& c : cases) {
    Result<RunFile> run_file = parse_run_file(c.text, "f");
    ASSERT_FALSE(run_file.ok()) << c.text;
    EXPECT_EQ(run_file.error(), c.error);
  }
}

TEST(LoadRunFile, UnreadableFiles) {
  EXPECT_EQ(load_run_file("/nonexistent/run.toml").error(),
            "/nonexistent/run.toml: No such file or directory (os error 2)");
  EXPECT_EQ(load_run_file(::testing::TempDir()).error(),
            ::testing::TempDir() + ": Is a directory (os error 21)");
  // In Latin-1 \xe9 is a whole letter, but in UTF-8 it opens a three-byte sequence, and the quote
  // after it cannot continue one.
  std::string latin1 = write_temp("latin1.toml", "corpus = \"caf\xe9\"\n");
  EXPECT_EQ(load_run_file(latin1).error(), latin1 + ": stream did not contain valid UTF-8");
  // A file of /proc passes as a regular file; the environment of the
  // process, the token's variable among it, is never quoted.
  ::setenv("VORNIK_TEST_SECRET", "s3cr3t-value", 1);
  // Only the absence of the value and of a line feed is checked, so the reason for the failure may
  // change without breaking this test.
  std::string environ_failure = load_run_file("/proc/self/environ").error();
  EXPECT_EQ(environ_failure.find("s3cr3t"), std::string::npos) << environ_failure;
  EXPECT_EQ(environ_failure.find('\n'), std::string::npos) << environ_failure;
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Anything but a small regular file is refused at once, with one line.
TEST(LoadRunFile, ReadsOnlySmallRegularFiles) {
  std::string dir = ::testing::TempDir() + "/vornik-run-file-kinds";
  // Clears what a run that stopped early left behind; mkfifo fails on a path that already exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string fifo = dir + "/fifo.toml";
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader that
  // did not refuse it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // These 14 bytes set a corpus and open a comment, so the padding of x is valid TOML. The two
  // files then differ only in size: 1048576 bytes, which must load, and 1048577, which must not.
  std::string pad = "corpus = \"c\"\n#";
  std::string largest =
      write_temp("largest.toml", pad + std::string(MAX_RUN_FILE_BYTES - pad.size(), 'x'));
  std::string too_large =
      write_temp("too-large.toml", pad + std::string(MAX_RUN_FILE_BYTES + 1 - pad.size(), 'x'));
  std::string huge = write_temp("huge.toml", std::string(2 << 20, '#'));
  std::string target = write_temp("target.toml", "corpus = \"linked\"\n");
  std::string link = dir + "/link.toml";
  std::filesystem::create_symlink(target, link);
  std::string link_to_fifo = dir + "/link-to-fifo.toml";
  std::filesystem::create_symlink(fifo, link_to_fifo);

  const std::string larger = ": is larger than the limit for a run file, 1048576 bytes";
  struct Case {
    std::string path;
    std::string error;  // after the path; empty when it loads
  } cases[] = {
      {"/dev/zero", ": is not a regular file"},
      {"/dev/null", ": is not a regular file"},
      {fifo, ": is not a regular file"},
      {link_to_fifo, ": is not a regular file"},
      {dir, ": Is a directory (os error 21)"},
      {too_large, larger},
      {huge, larger},
      {largest, ""},
      {link, ""},
  };
  for (const Case& c : cases) {
    Result<RunFile> run_file = load_run_file(c.path);
    if (c.error.empty()) {
      EXPECT_TRUE(run_file.ok()) << c.path << ": " << run_file.error();
    } else {
      ASSERT_FALSE(run_file.ok()) << c.path;
      // The path is the one passed in, so the link to the FIFO is reported under the link's own
      // name, not its target's.
      EXPECT_EQ(run_file.error(), c.path + c.error);
    }
  }
  std::filesystem::remove_all(dir);
}

// A path holding a line feed or an invisible character is shown escaped, on
// one line, in every text that names it.
TEST(LoadRunFile, ShowsThePathEscaped) {
  std::string dir = ::testing::TempDir() + "/vornik-path\nvornik: forged\xE2\x80\xAE";
  std::filesystem::create_directories(dir);
  std::string shown = ::testing::TempDir() + "/vornik-path\\nvornik: forged\\u{202e}";
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // after the shown path
  } cases[] = {
      {"none.toml", "", ": No such file or directory (os error 2)"},
      {"latin1.toml", "corpus = \"caf\xe9\"\n", ": stream did not contain valid UTF-8"},
      {"nul.toml", std::string("corpus = \"c\"\0", 13),
       ": holds a NUL byte; a run file is TOML text"},
      {"no-corpus.toml", "kind = \"mediawiki\"\n", ": no `corpus`"},
      {"not-toml.toml", "corpus = \n", ": TOML parse error at line 1, column 10\n"},
  };
  for (const Case& c : cases) {
    // An empty text means that the file is not written at all, which gives the first row its
    // missing file.
    if (!c.text.empty()) std::ofstream(dir + "/" + c.name, std::ios::binary) << c.text;
    Result<RunFile> run_file = load_run_file(dir + "/" + c.name);
    ASSERT_FALSE(run_file.ok()) << c.name;
    // Compares only the start, because the TOML fault goes on with the quoted line and the caret
    // after its first line.
    EXPECT_TRUE(run_file.error().starts_with(shown + "/" + c.name + c.error)) << run_file.error();
  }
  std::filesystem::remove_all(dir);
}

// Nesting that would exhaust the TOML parser's stack is refused before it
// parses; nesting up to the limit still parses.
TEST(LoadRunFile, RefusesDeepNestingBeforeParsing) {
  const std::size_t deep = 40000;
  const std::string refused = ": keys or tables nest more than 64 levels deep at line ";
  const std::string corpus = "corpus = \"c\"\n";
  struct Case {
    std::string text;
    std::string error;  // after "f"; empty when it loads
  } cases[] = {
      {corpus + repeat("x.", deep) + "x = 1\n", refused + "2"},
      {corpus + "[" + repeat("x.", deep) + "x]\n", refused + "2"},
      {corpus + "[[" + repeat("x.", deep) + "x]]\n", refused + "2"},
      {corpus + "a = " + repeat("[", deep) + "\n", refused + "2"},
      {corpus + "a = " + repeat("{b=", deep) + "1\n", refused + "2"},
      {corpus + repeat("\"q\" . ", deep) + "x = 1\n", refused + "2"},
      {corpus + repeat("x.", 63) + "x = 1\n", ""},
      {corpus + "a = " + repeat("[", 64) + repeat("]", 64) + "\n", ""},
      // Dots in strings and comments are not nesting.
      {"corpus = \"" + repeat(".", 200) + "\"\n# " + repeat(".", 200) + "\nb = '''\n" +
           repeat(".", 200) + "'''\n",
       ""},
  };
  // The limit itself is allowed: 63 dots join 64 keys, and 64 open brackets do not exceed 64. In
  // the last row 200 dots in a row would be refused if those inside strings and comments counted.
  for (const Case& c : cases) {
    Result<RunFile> run_file = parse_run_file(c.text, "f");
    if (c.error.empty()) {
      EXPECT_TRUE(run_file.ok()) << run_file.error();
    } else {
      // The refused texts run to 80000 bytes and more, so a failure message shows just the first
      // 40.
      ASSERT_FALSE(run_file.ok()) << c.text.substr(0, 40);
      EXPECT_EQ(run_file.error(), "f" + c.error);
    }
  }
}

TEST(Settings, RequiredAndOptionalLookups) {
  Result<RunFile> run_file =
      parse_run_file("corpus = \"c\"\nurl = 5\nkind = \"k\"\nspace = \"\"\n", "f");
  ASSERT_TRUE(run_file.ok());
  // The key is there but holds an integer, and required_setting reports that in the same words as
  // a missing key.
  EXPECT_EQ(required_setting(*run_file, "url").error(), "this corpus needs a `url`");
  // The star unwraps the Result and leaves the optional, so an absent key is a success holding
  // nothing. The next line shows that an empty string counts as present.
  EXPECT_EQ(*text_setting(*run_file, "missing", "\"x\""), std::nullopt);
  EXPECT_EQ(*text_setting(*run_file, "space", "\"x\""), "");
  EXPECT_EQ(*required_setting(*run_file, "kind"), "k");
  // Keys are matched by exact case, so `kind` does not answer for `Kind`.
  EXPECT_EQ(required_setting(*run_file, "Kind").error(), "this corpus needs a `Kind`");
}

}  // namespace
}  // namespace vornik
