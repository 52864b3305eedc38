/*
 * Checks, decodes and writes UTF-8, and cuts and trims views of it without copying. Validation and
 * decoding enforce the same rules by different means: one narrows the range of the second byte,
 * the other computes the code point and then compares it with bounds. The trimming functions go
 * through the inline tests in the header, which settle ASCII and pass other candidates to the slow
 * paths here; the backward slow path is in turn built on the forward test.
 */
#include "base/text/utf8.h"

namespace vornik {

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    // The second byte alone settles overlongs, surrogates and the upper limit, so only its range
    // varies: E0 80..9F would encode a value below U+0800, ED A0..BF would give U+D800..U+DFFF,
    // and F4 90 would already pass U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The subtraction cannot wrap, as i < n here, and the test keeps the reads up to p[i + len -
    // 1] in bounds.
    if (n - i < len) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

std::size_t decode_utf8_at(std::string_view s, std::size_t i, char32_t& code) {
  auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  // The smallest code point that needs this length. E0 80 80 has a valid lead and valid
  // continuation bytes but decodes to 0, which is below 0x800 and so refused as overlong.
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!is_continuation_byte(s[i + k])) return 0;
    // Each continuation byte adds six bits: for C3 A9, 0x03 becomes 0xC0 and 0x29 brings it to
    // 0xE9.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < least || code > 0x10FFFF || surrogate) return 0;
  return length;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view first_characters(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  while (i < s.size() && count > 0) {
    // The first byte is taken unexamined, so the loop advances even if s begins with a
    // continuation byte.
    ++i;
    while (i < s.size() && is_continuation_byte(s[i])) ++i;
    --count;
  }
  return s.substr(0, i);
}

std::string_view cut_at_character(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s;
  // The byte at the cut, not the one before it, shows whether a character is split. For 61 C3 A9
  // 62 and limit 2, s[2] is A9, so end moves back to 1.
  std::size_t end = limit;
  while (end > 0 && is_continuation_byte(s[end])) --end;
  return s.substr(0, end);
}

std::size_t non_ascii_white_space_length_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return is_ascii_white_space(c) ? 1 : 0;
  // A byte past the end reads as 0, which matches none of the values below, so a sequence cut
  // short gives 0.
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
      return ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 || e == 0xAF) ? 3 : 0;
    }
    if (d == 0x81) return e == 0x9F ? 3 : 0;  // U+205F
    return 0;
  }
  if (c == 0xE3) {  // U+3000
    return (byte(1) == 0x80 && byte(2) == 0x80) ? 3 : 0;
  }
  return 0;
}

std::size_t non_ascii_white_space_length_before(std::string_view s, std::size_t end) {
  // Where the last character starts is unknown, so both multi-byte lengths of the set are tried.
  // The length must match exactly: in 20 C3 A9 the space three bytes back has length 1, not 3, and
  // is rejected.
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
  // At end == 0 the backward test returns 0, which ends the loop when nothing is left after the
  // first trim.
  std::size_t end = s.size();
  while (std::size_t n = white_space_length_before(s, end)) end -= n;
  return s.substr(0, end);
}

bool has_non_white_space(std::string_view s) { return !trim_white_space_start(s).empty(); }

}  // namespace vornik
