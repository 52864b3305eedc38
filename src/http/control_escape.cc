/*
 * Makes text printable on one line by walking it one UTF-8 sequence at a time. decode_at tells
 * well-formed sequences from stray bytes; needs_escape then picks the characters to be spelled out
 * by append_escape, and the rest is copied unchanged.
 */
#include "src/http/control_escape.h"

#include <cstddef>
#include <cstdint>

namespace vornik {
namespace {

// The length of the well-formed UTF-8 sequence at s[i] and its code point, or
// 0 when the bytes there are not one.
std::size_t decode_at(std::string_view s, std::size_t i, char32_t& code) {
  auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
  // character.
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
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 80 AE gives 0x2, 0x80, then 0x202E.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // Overlong forms fall below least: E0 80 80 decodes to 0, under 0x800.
  if (code < least || code > 0x10FFFF || surrogate) return 0;
  return length;
}

bool needs_escape(char32_t c) {
  // Besides the control characters these are the line and paragraph separators and the marks that
  // change text direction, which can make text display in another order than it is stored.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x2028 || c == 0x2029) return true;
  return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string hex(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  // The body runs at least once, so that 0 gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

void append_escape(std::string& out, char32_t c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\0': out += "\\0"; return;
    default: out += "\\u{" + hex(c) + "}";
  }
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t code = 0;
    std::size_t length = decode_at(text, i, code);
    if (length == 0) {
      // Only one byte is passed over, so good text right after a broken sequence survives: C3
      // followed by "(" gives "\x{c3}(".
      out += "\\x{" + hex(static_cast<unsigned char>(text[i])) + "}";
      ++i;
      continue;
    }
    if (needs_escape(code)) {
      append_escape(out, code);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace vornik
