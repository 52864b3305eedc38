/*
 * Checks the decoder, the encoder, the cutting functions and the white-space helpers, mostly on
 * bytes spelled as hex escapes so that malformed input can be given exactly. The tables pair a
 * text with its expected length, where 0 means refused or not white space. The encoder is checked
 * through the decoder, so a fault in either can fail that test.
 */
#include "base/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vornik {
namespace {

TEST(DecodeUtf8At, ReadsWellFormedSequencesOnly) {
  struct Case {
    std::string text;
    std::size_t length;
    char32_t code;
  } cases[] = {
      {"a", 1, U'a'},
      {"\xc3\xa9", 2, U'\u00e9'},
      {"\xe2\x80\xa8", 3, U'\u2028'},
      {"\xf0\x9f\x98\x80", 4, U'\U0001F600'},
      {"\x80", 0, 0},              // stray continuation byte
      {"\xc0\xaf", 0, 0},          // overlong
      {"\xed\xa0\x80", 0, 0},      // surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xe2\x80", 0, 0},          // cut short
  };
  for (const Case& c : cases) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(c.text, 0, code);
    EXPECT_EQ(length, c.length) << c.text;
    // A refusal leaves code unspecified, so it is compared only when a length came back.
    if (length > 0) {
      EXPECT_EQ(code, c.code) << c.text;
    }
  }
}

TEST(AppendUtf8, WritesWhatDecodeReads) {
  // Apart from 'A', these are the lowest and highest code points of each encoded length, where a
  // wrong bound would show.
  for (char32_t c : {U'\0', U'A', U'\u007f', U'\u0080', U'\u07ff', U'\u0800', U'\uffff',
                     U'\U00010000', U'\U0010FFFF'}) {
    std::string out;
    append_utf8(out, c);
    char32_t back = 0;
    EXPECT_EQ(decode_utf8_at(out, 0, back), out.size());
    EXPECT_EQ(back, c);
  }
}

TEST(CutAtCharacter, NeverSplitsACharacter) {
  // The literal is in two pieces because a hex escape takes in every hex digit that follows, and b
  // is one.
  const std::string text =
      "a\xc3\xa9"
      "b";  // a é b: 4 bytes
  EXPECT_EQ(cut_at_character(text, 10), text);
  EXPECT_EQ(cut_at_character(text, 3), "a\xc3\xa9");
  // Limit 2 falls between the two bytes of é and drops it whole; limit 3 above falls just after
  // them.
  EXPECT_EQ(cut_at_character(text, 2), "a");
  EXPECT_EQ(cut_at_character(text, 0), "");
  EXPECT_EQ(first_characters(text, 2), "a\xc3\xa9");
  EXPECT_EQ(first_characters(text, 9), text);
}

TEST(WhiteSpace, TheUnicodeSetAsciiFirst) {
  struct Case {
    std::string text;
    std::size_t length;
  } cases[] = {
      {" ", 1},
      {"\t", 1},
      {"\r", 1},
      {"x", 0},
      {"\xc2\x85", 2},
      {"\xc2\xa0", 2},
      {"\xc3\xa9", 0},
      {"\xe1\x9a\x80", 3},
      {"\xe2\x80\x8a", 3},
      {"\xe2\x80\x8b", 0},
      {"\xe2\x80\xaf", 3},
      {"\xe2\x81\x9f", 3},
      {"\xe3\x80\x80", 3},
      {"\xe3\x80", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(white_space_length_at(c.text, 0), c.length) << c.text;
    // No text holds more than one character, so the length found from the end must equal the one
    // found from the start.
    EXPECT_EQ(white_space_length_before(c.text, c.text.size()), c.length) << c.text;
  }
  EXPECT_EQ(trim_white_space("\xe3\x80\x80 a b\xc2\xa0"), "a b");
  EXPECT_EQ(find_white_space("ab\xe2\x80\xa8"
                             "c"),
            2u);
  EXPECT_FALSE(has_non_white_space(" \xc2\xa0\n"));
}

TEST(ForEachWord, SplitsAtAnyWhiteSpace) {
  // The views point into the string literal, which outlives this vector.
  std::vector<std::string_view> words;
  for_each_word("  one\xc2\xa0two\u3000three \n",
                [&](std::string_view word) { words.push_back(word); });
  EXPECT_EQ(words, (std::vector<std::string_view>{"one", "two", "three"}));
}

}  // namespace
}  // namespace vornik
