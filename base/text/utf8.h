// UTF-8 text primitives shared by every module: stepping and decoding code
// points, writing them, cutting at a character boundary, white space and the
// words between it. ASCII case folding and hex digits are in
// base/text/ascii.h.
//
// White space is the Unicode White_Space set: U+0009..U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000. The inline tests decide ASCII bytes on the spot and call the full
// check only for the few lead bytes that can start a white-space character,
// so the markup scanners' inner loops stay fast.
//
// Everything here is pure and cannot fail; an input that is not well-formed
// UTF-8 is read as stated per function. Results that are string_views borrow
// from the argument and live as long as it does.
#ifndef VORNIK_BASE_TEXT_UTF8_H_
#define VORNIK_BASE_TEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vornik {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);

// Whether c is a continuation byte (10xxxxxx), never the start of a
// character.
inline bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at s[i] (i < s.size()), with
// its code point stored in code; 0 when the bytes there are not one (an
// overlong form, a surrogate, a value above U+10FFFF, a stray or missing
// continuation byte), and code is then unspecified.
std::size_t decode_utf8_at(std::string_view s, std::size_t i, char32_t& code);

// Appends the UTF-8 form of c, which must be at most U+10FFFF.
void append_utf8(std::string& out, char32_t c);

// The first `count` characters (code points) of s; all of s if it is shorter.
// s is expected to be valid UTF-8.
std::string_view first_characters(std::string_view s, std::size_t count);

// The first `limit` bytes of s, shortened further so that no UTF-8 character
// is split: the cut moves back to the start of the character it would split.
std::string_view cut_at_character(std::string_view s, std::size_t limit);

// The slow paths of white_space_length_at and white_space_length_before
// below, for characters of more than one byte; call those instead.
std::size_t non_ascii_white_space_length_at(std::string_view s, std::size_t i);
std::size_t non_ascii_white_space_length_before(std::string_view s, std::size_t end);

inline bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Length in bytes of the white-space character starting at s[i], or 0 when
// the character there is not white space (or not well-formed) or i is past
// the end.
inline std::size_t white_space_length_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return is_ascii_white_space(c) ? 1 : 0;
  // Only these lead bytes start a multi-byte white-space character.
  if (c != 0xC2 && (c < 0xE1 || c > 0xE3)) return 0;
  return non_ascii_white_space_length_at(s, i);
}

// Length in bytes of the white-space character ending just before s[end]
// (end <= s.size()), or 0.
inline std::size_t white_space_length_before(std::string_view s, std::size_t end) {
  if (end == 0) return 0;
  auto c = static_cast<unsigned char>(s[end - 1]);
  if (c < 0x80) return is_ascii_white_space(c) ? 1 : 0;
  return non_ascii_white_space_length_before(s, end);
}

// Offset of the first white-space character in s, or s.size().
inline std::size_t find_white_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (white_space_length_at(s, i) > 0) return i;
  }
  return s.size();
}

std::string_view trim_white_space(std::string_view s);
std::string_view trim_white_space_start(std::string_view s);

// Whether s holds at least one character that is not white space.
bool has_non_white_space(std::string_view s);

// Calls f(word) for each maximal run of non-white-space characters, in order.
template <typename F>
void for_each_word(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (std::size_t n = white_space_length_at(s, i)) {
      i += n;
      continue;
    }
    std::size_t start = i;
    while (i < s.size() && white_space_length_at(s, i) == 0) ++i;
    f(s.substr(start, i - start));
  }
}

}  // namespace vornik

#endif  // VORNIK_BASE_TEXT_UTF8_H_
