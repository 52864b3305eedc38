#include "base/text/ascii.h"

namespace vornik {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = to_ascii_lower(c);
  return lower;
}

std::string lower_hex(std::uint32_t value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), DIGITS[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

}  // namespace vornik
