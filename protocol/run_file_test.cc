#include "protocol/run_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace vornik {
namespace {

std::string write_temp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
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
  EXPECT_FALSE(run_file->settings.contains("corpus"));
  EXPECT_FALSE(run_file->settings.contains("cursor"));
  EXPECT_EQ(*required_setting(*run_file, "kind"), "mediawiki");
  // Keys inside tables are never settings.
  EXPECT_EQ(required_setting(*run_file, "url").error(), "this corpus needs a `url`");
}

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
  std::string latin1 = write_temp("latin1.toml", "corpus = \"caf\xe9\"\n");
  EXPECT_EQ(load_run_file(latin1).error(),
            latin1 + ": stream did not contain valid UTF-8");
}

TEST(Settings, RequiredAndOptionalLookups) {
  Result<RunFile> run_file =
      parse_run_file("corpus = \"c\"\nurl = 5\nkind = \"k\"\nspace = \"\"\n", "f");
  ASSERT_TRUE(run_file.ok());
  EXPECT_EQ(required_setting(*run_file, "url").error(), "this corpus needs a `url`");
  EXPECT_EQ(optional_setting(*run_file, "url"), std::nullopt);
  EXPECT_EQ(optional_setting(*run_file, "missing"), std::nullopt);
  EXPECT_EQ(optional_setting(*run_file, "space"), "");
  EXPECT_EQ(*required_setting(*run_file, "kind"), "k");
  EXPECT_EQ(required_setting(*run_file, "Kind").error(), "this corpus needs a `Kind`");
}

}  // namespace
}  // namespace vornik
