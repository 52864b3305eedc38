/*
 * Walks a text one UTF-8 character at a time and turns what could break or disguise a printed line
 * into visible ASCII escapes. Both public functions share one loop, which classifies each decoded
 * code point, then escapes it or copies its original bytes. Quoting adds two more escaped
 * characters inside that loop, while the enclosing quotes are added outside it and so stay bare.
 */
#include "base/text/printable.h"

#include <cstddef>

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// Format characters (Unicode's Cf), which are invisible or change how the
// text around them is shown.
bool is_format_character(char32_t c) {
  if (c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
      c == 0x890 || c == 0x891 || c == 0x8E2 || c == 0x180E) {
    return true;
  }
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F)) {
    return true;
  }
  if (c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return true;
  if (c == 0x110BD || c == 0x110CD || (c >= 0x13430 && c <= 0x1343F) ||
      (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)) {
    return true;
  }
  return c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

// Private use and noncharacters: no glyph a reader could trust.
bool is_private_or_noncharacter(char32_t c) {
  if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFDD0 && c <= 0xFDEF)) return true;
  // The mask drops the plane and the lowest bit, so one test covers the last two code points of
  // each plane: 0x1FFFF & 0xFFFE is 0xFFFE.
  if ((c & 0xFFFE) == 0xFFFE) return true;  // U+xxFFFE, U+xxFFFF
  return c >= 0xF0000;                      // supplementary private use
}

bool needs_escape(char32_t c) {
  if (is_control_character(c)) return true;
  if (c == 0x2028 || c == 0x2029) return true;
  return is_format_character(c) || is_private_or_noncharacter(c);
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

// Escapes `text` onto `out`; with `quoting`, also `"` and `\`.
void append_escaped(std::string& out, std::string_view text, bool quoting) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(text, i, code);
    // Only one byte is consumed here, so the next is tried as a fresh start: a cut-off E6 97 gives
    // \x{e6}\x{97}, and valid text after a bad byte survives.
    if (length == 0) {
      out += "\\x{" + lower_hex(static_cast<unsigned char>(text[i])) + "}";
      ++i;
      continue;
    }
    if (needs_escape(code)) {
      append_escape(out, code);
    } else if (quoting && (code == '"' || code == '\\')) {
      out += '\\';
      out += static_cast<char>(code);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
}

}  // namespace

std::string escape_for_print(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text, /*quoting=*/false);
  return out;
}

std::string quote_for_print(std::string_view text) {
  std::string out = "\"";
  // Backslashes must be doubled here, or a text ending in one would seem to escape the closing
  // quote.
  append_escaped(out, text, /*quoting=*/true);
  out += '"';
  return out;
}

}  // namespace vornik
