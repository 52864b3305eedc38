// ASCII case folding and hex digits, for names and numbers that the
// protocols spell in ASCII. Only A-Z and a-z are folded, so a search that
// ignores case finds the same byte offsets as a search in a lower-cased copy,
// without making the copy, and UTF-8 text passes through unchanged.
// Everything here is pure and cannot fail; arguments are borrowed for the
// call only.
#ifndef VORNIK_BASE_TEXT_ASCII_H_
#define VORNIK_BASE_TEXT_ASCII_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornik {

inline char to_ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A copy of text with A-Z lower-cased.
std::string ascii_lower(std::string_view text);

// Whether text starts with prefix, ignoring ASCII case.
inline bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (to_ascii_lower(text[i]) != to_ascii_lower(prefix[i])) return false;
  }
  return true;
}

inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

inline bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of a hex digit (0-9, a-f, A-F), or -1 for any other byte.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// value in lower-case hex digits, without leading zeros ("0" for zero).
std::string lower_hex(std::uint32_t value);

}  // namespace vornik

#endif  // VORNIK_BASE_TEXT_ASCII_H_
