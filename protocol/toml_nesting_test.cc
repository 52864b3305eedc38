#include "protocol/toml_nesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vornik {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(FindDeepNesting, CountsOnlyWhatTheParserWouldNest) {
  struct Case {
    std::string text;
    std::optional<std::size_t> line;
  } cases[] = {
      {"", std::nullopt},
      {repeat("a.", 64) + "a = 1", std::nullopt},
      {repeat("a.", 65) + "a = 1", 1},
      {"x = 1\n\n[" + repeat("a . ", 65) + "a]", 3},
      {"x = [" + repeat("[", 64) + repeat("]", 65), 1},
      {"x = " + repeat("{a=", 65), 1},
      // A float's dot after each "=" or ",", and dots in strings of each
      // kind and in comments, are no nesting.
      {"x = [" + repeat("1.5, ", 200) + "]", std::nullopt},
      {"x = \"" + repeat(".", 100) + "\"", std::nullopt},
      {"x = \"\\\"" + repeat(".", 100) + "\"", std::nullopt},
      {"x = '" + repeat(".", 100) + "'", std::nullopt},
      {"x = \"\"\"\n" + repeat(".", 100) + "\\\"\"\"\n.\"\"\"", std::nullopt},
      {"x = '''" + repeat(".\n", 100) + "'''''", std::nullopt},
      {"# " + repeat(".", 100), std::nullopt},
      // After a closed multi-line string, counting resumes on its last line.
      {"x = '''\n\n'''\n" + repeat("a.", 65) + "a = 1", 4},
      // An unclosed one-line string ends at its line.
      {"x = \"open\n" + repeat("a.", 65) + "a = 1", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_deep_nesting(c.text), c.line) << c.text;
  }
}

// No valid document of the TOML test suite is mistaken for deep nesting.
TEST(FindDeepNesting, PassesEveryValidDocumentOfTheTestSuite) {
  std::filesystem::path valid =
      std::filesystem::path(VORNIK_PEER_SUITES_DIR) / "toml-test" / "tests" / "valid";
  if (!std::filesystem::is_directory(valid)) {
    GTEST_SKIP() << "no TOML test suite at " << valid;
  }
  int documents = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(valid)) {
    if (entry.path().extension() != ".toml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(find_deep_nesting(text.str()), std::nullopt) << entry.path();
    ++documents;
  }
  EXPECT_GT(documents, 100);
}

}  // namespace
}  // namespace vornik
