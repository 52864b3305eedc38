// ASCII case folding, decimal and hex digits, for names, numbers and
// addresses that the protocols spell in ASCII. Only A-Z and a-z are folded, so a search that
// ignores case finds the same byte offsets as a search in a lower-cased copy,
// without making the copy, and UTF-8 text passes through unchanged.
// Everything here is pure and cannot fail; arguments are borrowed for the
// call only.
#ifndef VORNIK_BASE_TEXT_ASCII_H_
#define VORNIK_BASE_TEXT_ASCII_H_

#include <cstddef>
#include <cstdint>
#include <optional>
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

inline bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Whether text is one or more decimal digits and nothing else: no sign, no
// space.
bool all_decimal_digits(std::string_view text);

// The value of text written as decimal digits alone (leading zeros allowed),
// when it is at most `most`; nothing when text is empty, holds anything but
// digits, or is larger.
std::optional<std::uint64_t> decimal_number(std::string_view text, std::uint64_t most);

// text less every "/" at its end.
inline std::string_view without_trailing_slashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

// value in lower-case hex digits, without leading zeros ("0" for zero).
std::string lower_hex(std::uint32_t value);

}  // namespace vornik

#endif  // VORNIK_BASE_TEXT_ASCII_H_
