#include "base/text/printable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

TEST(EscapeForPrint, EscapesWhatCouldBreakSteerOrHideALine) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain text, caf\xC3\xA9 \xE6\x97\xA5", "plain text, caf\xC3\xA9 \xE6\x97\xA5"},
      {"a\nvornik: forged", "a\\nvornik: forged"},
      {"\r\n\t", "\\r\\n\\t"},
      {std::string("nul\0end", 7), "nul\\0end"},
      {"\x1b[31mred\x7f", "\\u{1b}[31mred\\u{7f}"},
      // C1 controls (NEL is a line break), line and paragraph separators,
      // bidirectional overrides.
      {"\xC2\x85\xC2\x9B", "\\u{85}\\u{9b}"},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\\u{2028}\\u{2029}"},
      {"\xE2\x80\xAE"
       "abc\xE2\x81\xA6",
       "\\u{202e}abc\\u{2066}"},
      // Invisible format characters: soft hyphen, zero-width space, word
      // joiner, byte order mark; a private-use character and a noncharacter.
      {"\xC2\xAD|\xE2\x80\x8B|\xE2\x81\xA0|\xEF\xBB\xBF", "\\u{ad}|\\u{200b}|\\u{2060}|\\u{feff}"},
      {"\xEE\x80\x80\xEF\xBF\xBF", "\\u{e000}\\u{ffff}"},
      // Bytes that are not UTF-8, and an overlong form of "/".
      {"a\xFF"
       "b\xC0\xAF",
       "a\\x{ff}b\\x{c0}\\x{af}"},
      {"cut \xE6\x97", "cut \\x{e6}\\x{97}"},
      // Backslashes stay, so escaping twice changes nothing.
      {"C:\\dir\\n", "C:\\dir\\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escape_for_print(c.text), c.escaped) << c.text;
    EXPECT_EQ(escape_for_print(c.escaped), c.escaped) << c.text;
  }
}

TEST(QuoteForPrint, QuotesAndEscapes) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"wiki", "\"wiki\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("t\tr\rn\n0") + '\0', "\"t\\tr\\rn\\n0\\0\""},
      {"\x1b\x7f", "\"\\u{1b}\\u{7f}\""},
      {"\xc2\xad|\xe2\x80\x8b|\xef\xbb\xbf", "\"\\u{ad}|\\u{200b}|\\u{feff}\""},
      {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5", "\"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\""},
      {"a\xFF", "\"a\\x{ff}\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quote_for_print(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace vornik
