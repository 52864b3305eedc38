// Inline white-space tests for the markup scanners' inner loops: ASCII is
// decided here, other bytes by the full Unicode check in src/utf8.h.
#ifndef VORNIK_SRC_XML_WHITE_SPACE_H_
#define VORNIK_SRC_XML_WHITE_SPACE_H_

#include <cstddef>
#include <string_view>

#include "src/utf8.h"

namespace vornik {

// Length in bytes of the white-space character at s[i] (i < s.size()), or 0.
inline std::size_t space_length_at(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  // Only these lead bytes start a multi-byte white-space character.
  if (c != 0xC2 && (c < 0xE1 || c > 0xE3)) return 0;
  return white_space_length_at(s, i);
}

// Length in bytes of the white-space character ending just before s[end],
// or 0.
inline std::size_t space_length_before(std::string_view s, std::size_t end) {
  if (end == 0) return 0;
  auto c = static_cast<unsigned char>(s[end - 1]);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  return white_space_length_before(s, end);
}

// Calls f(word) for each maximal run of non-white-space characters.
template <typename F>
void for_each_space_separated(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (std::size_t n = space_length_at(s, i)) {
      i += n;
      continue;
    }
    std::size_t start = i;
    while (i < s.size() && space_length_at(s, i) == 0) ++i;
    f(s.substr(start, i - start));
  }
}

// Offset of the first white-space character in s, or s.size().
inline std::size_t find_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (space_length_at(s, i) > 0) return i;
  }
  return s.size();
}

}  // namespace vornik

#endif  // VORNIK_SRC_XML_WHITE_SPACE_H_
