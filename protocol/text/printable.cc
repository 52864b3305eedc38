/*
 * Escapes a text in one pass, decoding a UTF-8 character at a time and copying those that need no
 * escape byte for byte.
 */
#include "protocol/text/control_escape.h"

#include <cstddef>

#include "protocol/text/ascii.h"
#include "protocol/text/utf8.h"

namespace vornik {
namespace {

bool needs_escape(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x2028 || c == 0x2029) return true;
  return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void append_escape(std::string& out, char32_t c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\0': out += "\\0"; return;
    default: out += "\\u{" + lower_hex(c) + "}";
  }
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(text, i, code);
    // A length of 0 marks a malformed sequence. Only one byte is then escaped, so decoding picks
    // up again at the next one.
    if (length == 0) {
      // Without the cast, a byte such as 0xE9 could widen as a negative number.
      out += "\\x{" + lower_hex(static_cast<unsigned char>(text[i])) + "}";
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
