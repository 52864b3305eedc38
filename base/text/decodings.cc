/*
 * Undoes HTML references, percent escapes, plus signs and backslash escapes one layer at a time,
 * remembering where in the original text each decoded byte began. undecoded() makes the starting
 * text with its offset map, decode_once() turns one such text into the next, and original_range()
 * leads a range of the result back to the original. At each position written_form_at() picks a
 * reader by the character and the enabled decodings; a form of length 0 means that the character
 * stands for itself. The map holds one entry more than the text has bytes, for its end.
 */
#include "base/text/decodings.h"

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
// Past every scalar value: where reading the digits of a reference stops
// counting, so that no number of digits overflows.
constexpr char32_t PAST_UNICODE = 0x110000;

struct NamedReference {
  std::string_view name;
  std::string_view value;
};

// Every name HTML gives a reference to an ASCII character, and the two
// references of other characters a credential's text may meet.
constexpr NamedReference NAMED_REFERENCES[] = {
    {"Tab", "\t"},
    {"NewLine", "\n"},
    {"excl", "!"},
    {"quot", "\""},
    {"QUOT", "\""},
    {"num", "#"},
    {"dollar", "$"},
    {"percnt", "%"},
    {"amp", "&"},
    {"AMP", "&"},
    {"apos", "'"},
    {"lpar", "("},
    {"rpar", ")"},
    {"ast", "*"},
    {"midast", "*"},
    {"plus", "+"},
    {"comma", ","},
    {"period", "."},
    {"sol", "/"},
    {"colon", ":"},
    {"semi", ";"},
    {"lt", "<"},
    {"LT", "<"},
    {"equals", "="},
    {"gt", ">"},
    {"GT", ">"},
    {"quest", "?"},
    {"commat", "@"},
    {"lsqb", "["},
    {"lbrack", "["},
    {"bsol", "\\"},
    {"rsqb", "]"},
    {"rbrack", "]"},
    {"Hat", "^"},
    {"lowbar", "_"},
    {"UnderBar", "_"},
    {"grave", "`"},
    {"DiacriticalGrave", "`"},
    {"lcub", "{"},
    {"lbrace", "{"},
    {"verbar", "|"},
    {"vert", "|"},
    {"VerticalLine", "|"},
    {"rcub", "}"},
    {"rbrace", "}"},
    {"nbsp", "\xC2\xA0"},
    {"NonBreakingSpace", "\xC2\xA0"},
    {"fjlig", "fj"},
};

// The names an HTML reader also decodes without their ";" (among those
// above).
constexpr std::string_view LEGACY_NAMES[] = {"amp", "AMP",  "lt",   "LT",  "gt",
                                             "GT",  "quot", "QUOT", "nbsp"};

// Zero, surrogates and values past Unicode become U+FFFD, so "&#99999999;", whose value was
// capped, decodes to that character.
std::string utf8_of(char32_t code) {
  if (code == 0 || code >= PAST_UNICODE || (code >= 0xD800 && code <= 0xDFFF)) {
    code = REPLACEMENT_CHARACTER;
  }
  std::string out;
  append_utf8(out, code);
  return out;
}

// Names match exactly, case included. An empty result means an unknown name, which works because
// no entry of the table has an empty value.
std::string_view value_of_name(std::string_view name) {
  for (const NamedReference& reference : NAMED_REFERENCES) {
    if (reference.name == name) return reference.value;
  }
  return {};
}

// The hex (or decimal) digits at `at`, their value capped at PAST_UNICODE,
// and how many there are.
std::size_t read_digits(std::string_view text, std::size_t at, bool hex, char32_t& value) {
  std::size_t count = 0;
  value = 0;
  while (at + count < text.size()) {
    char c = text[at + count];
    int digit = hex ? hex_digit_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    // Capping at every digit keeps the next product at 0x110000 * 16 + 15 or less, while count
    // still grows, so the whole run is consumed.
    if (value > PAST_UNICODE) value = PAST_UNICODE;
    ++count;
  }
  return count;
}

// The reference at text[at] == '&'.
WrittenForm html_reference(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    char32_t value = 0;
    std::size_t digits = read_digits(text, i, hex, value);
    if (digits == 0) return {};
    i += digits;
    // The ";" is optional after digits: "&#65" and "&#65;" both give "A", with lengths 4 and 5.
    if (i < text.size() && text[i] == ';') ++i;
    return {i - at, utf8_of(value)};
  }
  std::size_t end = i;
  while (end < text.size() && is_ascii_alphanumeric(text[end])) ++end;
  if (end < text.size() && text[end] == ';') {
    std::string_view value = value_of_name(text.substr(i, end - i));
    if (!value.empty()) return {end + 1 - at, std::string(value)};
  }
  // Reached without a ";" or with an unknown name. A prefix is enough here: "&ampx;" gives "&"
  // with length 4 and leaves "x;" as text.
  for (std::string_view name : LEGACY_NAMES) {
    if (text.substr(i).starts_with(name))
      return {1 + name.size(), std::string(value_of_name(name))};
  }
  return {};
}

// "%" and two hex digits at text[at] == '%'.
WrittenForm percent_escape(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size()) return {};
  int high = hex_digit_value(text[at + 1]);
  int low = hex_digit_value(text[at + 2]);
  if (high < 0 || low < 0) return {};
  // One raw byte, not a character: "%C3%A9" takes two forms to make one UTF-8 character.
  return {3, std::string(1, static_cast<char>(high * 16 + low))};
}

// Exactly four hex digits at `at`.
bool four_hex_digits(std::string_view text, std::size_t at, char32_t& value) {
  if (at + 4 > text.size()) return false;
  // Cutting the text after four places stops the count there, so a fifth hex digit stays ordinary
  // text.
  return read_digits(text.substr(0, at + 4), at, /*hex=*/true, value) == 4;
}

// \uXXXX, a surrogate pair written as two of them read as one character.
WrittenForm json_unicode_escape(std::string_view text, std::size_t at) {
  char32_t unit = 0;
  if (!four_hex_digits(text, at + 2, unit)) return {};
  // The four digits just read guarantee that at + 6 is within the text or at its end, as substr
  // requires.
  if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(at + 6).starts_with("\\u")) {
    char32_t low = 0;
    if (four_hex_digits(text, at + 8, low) && low >= 0xDC00 && low <= 0xDFFF) {
      return {12, utf8_of(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00))};
    }
  }
  // A surrogate without its partner also ends here and becomes U+FFFD; whatever follows it is read
  // on its own.
  return {6, utf8_of(unit)};
}

// "{hex}" at `at` (after \u or \x): its value and length, 0 for none.
std::size_t braced_hex(std::string_view text, std::size_t at, char32_t& value) {
  if (at >= text.size() || text[at] != '{') return 0;
  std::size_t digits = read_digits(text, at + 1, /*hex=*/true, value);
  if (digits == 0 || at + 1 + digits >= text.size() || text[at + 1 + digits] != '}') return 0;
  return digits + 2;
}

// '\0' is a real result, so it cannot mean "none"; 'x' can, since no other case returns it.
char simple_escape(char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
    case '\'': return c;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '0': return '\0';
    default: return 'x';  // none: "x" stands for no simple escape
  }
}

// The escape at text[at] == '\\'.
WrittenForm backslash_escape(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return {};
  char kind = text[at + 1];
  char32_t value = 0;
  if (kind == 'u') {
    if (std::size_t braced = braced_hex(text, at + 2, value)) return {2 + braced, utf8_of(value)};
    return json_unicode_escape(text, at);
  }
  if (kind == 'x') {
    std::size_t braced = braced_hex(text, at + 2, value);
    if (braced > 0 && value <= 0xFF) return {2 + braced, std::string(1, static_cast<char>(value))};
    if (at + 4 <= text.size() && read_digits(text.substr(0, at + 4), at + 2, true, value) == 2) {
      return {4, std::string(1, static_cast<char>(value))};
    }
    return {};
  }
  char simple = simple_escape(kind);
  if (simple == 'x') return {};
  return {2, std::string(1, simple)};
}

}  // namespace

// `at` must be a valid index, as the character there is read unchecked.
WrittenForm written_form_at(std::string_view text, std::size_t at, unsigned decodings) {
  char c = text[at];
  if (c == '&' && (decodings & HTML_REFERENCES) != 0) return html_reference(text, at);
  if (c == '%' && (decodings & PERCENT_ESCAPES) != 0) return percent_escape(text, at);
  if (c == '+' && (decodings & PLUS_AS_SPACE) != 0) return {1, " "};
  if (c == '\\' && (decodings & BACKSLASH_ESCAPES) != 0) return backslash_escape(text, at);
  return {};
}

// Each byte maps to itself and the end to the size: "ab" gets 0, 1, 2.
DecodedText undecoded(std::string_view text) {
  DecodedText out{std::string(text), {}};
  out.from.reserve(text.size() + 1);
  for (std::size_t i = 0; i <= text.size(); ++i) out.from.push_back(static_cast<std::uint32_t>(i));
  return out;
}

// Decoded bytes are not read again in the same pass: "%2541" becomes "%41", and only another call
// makes it "A". `decoded` tells the caller whether this pass found any form.
DecodedText decode_once(const DecodedText& text, unsigned decodings, bool& decoded) {
  decoded = false;
  const std::string& in = text.text;
  DecodedText out;
  out.text.reserve(in.size());
  out.from.reserve(in.size() + 1);
  std::size_t i = 0;
  while (i < in.size()) {
    WrittenForm form = written_form_at(in, i, decodings);
    if (form.length == 0) {
      out.text += in[i];
      out.from.push_back(text.from[i]);
      ++i;
      continue;
    }
    decoded = true;
    for (char b : form.decoded) {
      out.text += b;
      // All bytes of a form point at its start. Going through text.from keeps the offsets those of
      // the original text, however many passes came before.
      out.from.push_back(text.from[i]);
    }
    i += form.length;
  }
  out.from.push_back(text.from[in.size()]);
  return out;
}

// The range is first up to but not including last, and last must be at least 1, since the byte
// before it is looked up.
OriginalRange original_range(const DecodedText& text, std::size_t first, std::size_t last) {
  // Moves the end past bytes of the same form, so that a form is never cut: "&fjlig;x" decodes to
  // "fjx" with offsets 0, 0, 7, 8, and the range of "f" alone gives 0 to 7.
  std::size_t end = last;
  while (end < text.text.size() && text.from[end] == text.from[last - 1]) ++end;
  return {text.from[first], text.from[end]};
}

}  // namespace vornik
