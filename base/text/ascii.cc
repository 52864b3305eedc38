/*
 * Folds ASCII case and converts between digits and unsigned numbers one byte at a time,
 * independent of the locale.
 */
#include "base/text/ascii.h"

namespace vornik {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = to_ascii_lower(c);
  return lower;
}

bool all_decimal_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_decimal_digit(c)) return false;
  }
  return true;
}

std::optional<std::uint64_t> decimal_number(std::string_view text, std::uint64_t most) {
  if (!all_decimal_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, so the next value neither passes `most` nor wraps: with most 60,
    // value 6 and digit 1, (60 - 1) / 10 is 5, less than 6.
    if (digit > most || value > (most - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string lower_hex(std::uint32_t value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string digits;
  // The body runs once even for zero, which gives "0".
  do {
    digits.insert(digits.begin(), DIGITS[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

}  // namespace vornik
