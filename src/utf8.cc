/*
 * Finds Unicode white space directly in UTF-8 bytes, without decoding, and trims or cuts string
 * views on character boundaries. The trimming functions loop over the two length functions, which
 * return the byte length of one white space character or 0 to stop. Returned views share the
 * caller's bytes, so that storage must outlive them.
 */
#include "src/utf8.h"

namespace vornik {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Must accept the same set as is_white_space, here spelled as encoded bytes.
std::size_t white_space_length_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return ((c >= 0x09 && c <= 0x0D) || c == 0x20) ? 1 : 0;
  // Reading 0 past the end makes a truncated sequence fail to match.
  auto byte = [&](std::size_t k) -> unsigned char {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
  };
  if (c == 0xC2) {  // U+0085, U+00A0
    unsigned char d = byte(1);
    return (d == 0x85 || d == 0xA0) ? 2 : 0;
  }
  if (c == 0xE1) {  // U+1680
    return (byte(1) == 0x9A && byte(2) == 0x80) ? 3 : 0;
  }
  if (c == 0xE2) {
    unsigned char d = byte(1), e = byte(2);
    if (d == 0x80) {  // U+2000..U+200A, U+2028, U+2029, U+202F
      return ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 ||
              e == 0xAF)
                 ? 3
                 : 0;
    }
    if (d == 0x81) return e == 0x9F ? 3 : 0;  // U+205F
    return 0;
  }
  if (c == 0xE3) {  // U+3000
    return (byte(1) == 0x80 && byte(2) == 0x80) ? 3 : 0;
  }
  return 0;
}

std::size_t white_space_length_before(std::string_view s, std::size_t end) {
  if (end == 0) return 0;
  unsigned char last = static_cast<unsigned char>(s[end - 1]);
  if (last < 0x80) return white_space_length_at(s, end - 1);
  // Requiring the match length to equal len makes the character finish exactly at end. For E3 80
  // 80, len 2 starts on 80 and fails, then len 3 matches.
  for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
    if (end >= len && white_space_length_at(s, end - len) == len) return len;
  }
  return 0;
}

std::string_view trim_white_space_start(std::string_view s) {
  std::size_t i = 0;
  while (std::size_t n = white_space_length_at(s, i)) i += n;
  return s.substr(i);
}

std::string_view trim_white_space(std::string_view s) {
  s = trim_white_space_start(s);
  std::size_t end = s.size();
  while (std::size_t n = white_space_length_before(s, end)) end -= n;
  return s.substr(0, end);
}

bool has_non_white_space(std::string_view s) {
  return !trim_white_space_start(s).empty();
}

std::string_view first_characters(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  while (i < s.size() && count > 0) {
    // Steps over the lead byte unconditionally, then over continuation bytes (10xxxxxx), so C3 A9
    // 61 with count 1 yields two bytes.
    ++i;
    while (i < s.size() &&
           (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
      ++i;
    }
    --count;
  }
  return s.substr(0, i);
}

}  // namespace vornik
