/*
 * Checks the ASCII helpers at the edges of their ranges: bytes outside ASCII, numbers at and just
 * past a bound, and empty input.
 */
#include "base/text/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornik {
namespace {

TEST(Ascii, FoldsOnlyAToZ) {
  // The last two bytes are one upper-case letter in UTF-8, which must come through unfolded.
  EXPECT_EQ(ascii_lower("MiXeD \xc3\x89"), "mixed \xc3\x89");
  EXPECT_TRUE(equals_ignoring_ascii_case("Article", "aRTICLE"));
  EXPECT_FALSE(equals_ignoring_ascii_case("article", "articles"));
  EXPECT_TRUE(starts_with_ignoring_ascii_case("</SCRIPT>", "</script"));
  EXPECT_TRUE(is_ascii_alphanumeric('z'));
  EXPECT_TRUE(is_ascii_alphanumeric('Q'));
  EXPECT_TRUE(is_ascii_alphanumeric('0'));
  EXPECT_FALSE(is_ascii_alphanumeric('-'));
  EXPECT_FALSE(is_ascii_alphanumeric('\xc3'));
  EXPECT_EQ(hex_digit_value('7'), 7);
  EXPECT_EQ(hex_digit_value('b'), 11);
  EXPECT_EQ(hex_digit_value('F'), 15);
  EXPECT_EQ(hex_digit_value('g'), -1);
  EXPECT_EQ(lower_hex(0), "0");
  EXPECT_EQ(lower_hex(0x1b), "1b");
  EXPECT_EQ(lower_hex(0x10FFFF), "10ffff");
}

TEST(Ascii, DecimalNumbersAreDigitsAloneWithinTheirBound) {
  struct Case {
    std::string_view text;
    std::uint64_t most;
    std::optional<std::uint64_t> value;
    // Kept apart from value because the two differ when a number is too large: "61" is all digits,
    // yet has no value within 60.
    bool digits;
  } cases[] = {
      {"0", 9, 0, true},
      {"007", 9, 7, true},
      {"60", 60, 60, true},
      {"61", 60, std::nullopt, true},
      {"7", 5, std::nullopt, true},
      {"", 9, std::nullopt, false},
      {"+1", 9, std::nullopt, false},
      {"-1", 9, std::nullopt, false},
      {" 1", 9, std::nullopt, false},
      {"1a", 99, std::nullopt, false},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX, true},
      {"18446744073709551616", UINT64_MAX, std::nullopt, true},
      {"99999999999999999999", UINT64_MAX, std::nullopt, true},
      {"9223372036854775808", 9223372036854775807u, std::nullopt, true},
  };
  for (const Case& c : cases) {
    // 18446744073709551616 is one more than 64 bits hold; it is refused at its last digit, since
    // 1844674407370955161 exceeds (UINT64_MAX - 6) / 10, before any wrap.
    EXPECT_EQ(decimal_number(c.text, c.most), c.value) << c.text;
    EXPECT_EQ(all_decimal_digits(c.text), c.digits) << c.text;
  }
  EXPECT_EQ(without_trailing_slashes("https://w/x//"), "https://w/x");
  // Text of slashes alone shrinks to nothing.
  EXPECT_EQ(without_trailing_slashes("///"), "");
}

}  // namespace
}  // namespace vornik
