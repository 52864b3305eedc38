// UTF-8 helpers shared by the text, HTTP and emission code. White space is
// the Unicode White_Space set: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
// Everything here is pure; results that are string_views borrow from the
// argument and live as long as it does.
#ifndef VORNIK_SRC_UTF8_H_
#define VORNIK_SRC_UTF8_H_

#include <cstddef>
#include <string_view>

#include "protocol/utf8_validity.h"  // is_valid_utf8

namespace vornik {

bool is_white_space(char32_t c);

// Length in bytes of a white-space character starting at s[i], or 0 when the
// character there is not white space (or not well-formed).
std::size_t white_space_length_at(std::string_view s, std::size_t i);

// Length in bytes of a white-space character ending just before s[end], or 0.
std::size_t white_space_length_before(std::string_view s, std::size_t end);

std::string_view trim_white_space(std::string_view s);
std::string_view trim_white_space_start(std::string_view s);

// Whether s holds at least one character that is not white space.
bool has_non_white_space(std::string_view s);

// The first `count` characters (code points) of s; all of s if it is shorter.
// s is expected to be valid UTF-8.
std::string_view first_characters(std::string_view s, std::size_t count);

// Calls f(word) for each maximal run of non-white-space characters.
template <typename F>
void for_each_word(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t ws = white_space_length_at(s, i);
    if (ws > 0) {
      i += ws;
      continue;
    }
    std::size_t start = i;
    while (i < s.size() && white_space_length_at(s, i) == 0) ++i;
    f(s.substr(start, i - start));
  }
}

}  // namespace vornik

#endif  // VORNIK_SRC_UTF8_H_
