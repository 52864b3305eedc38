/*
 * Writes a text in the escaped forms an echo may give it, and undoes those forms to find which
 * four-character pieces of a secret a text shows. `written` hands the text to one writer, which
 * takes its choices from the caller's generator. `readings` decodes in rounds and collects what
 * each decoder makes of the text, and `windows_shown` looks in that collection for the secret's
 * windows. The HTML writer and the HTML decoder share one table of names and one rule for names
 * without ";", so a name that is written can also be read back.
 */
#include "tests/redaction/written_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vornik::test {
namespace {

struct Named {
  // The names stand without "&" and ";", which the writer adds and the decoder matches by itself.
  char c;
  std::vector<std::string_view> names;
};

// The names HTML gives a reference to an ASCII character.
const std::vector<Named>& named_references() {
  static const std::vector<Named> table = {
      {'!', {"excl"}},
      {'"', {"quot", "QUOT"}},
      {'#', {"num"}},
      {'$', {"dollar"}},
      {'%', {"percnt"}},
      {'&', {"amp", "AMP"}},
      {'\'', {"apos"}},
      {'(', {"lpar"}},
      {')', {"rpar"}},
      {'*', {"ast", "midast"}},
      {'+', {"plus"}},
      {',', {"comma"}},
      {'.', {"period"}},
      {'/', {"sol"}},
      {':', {"colon"}},
      {';', {"semi"}},
      {'<', {"lt", "LT"}},
      {'=', {"equals"}},
      {'>', {"gt", "GT"}},
      {'?', {"quest"}},
      {'@', {"commat"}},
      {'[', {"lsqb", "lbrack"}},
      {'\\', {"bsol"}},
      {']', {"rsqb", "rbrack"}},
      {'^', {"Hat"}},
      {'_', {"lowbar", "UnderBar"}},
      {'`', {"grave", "DiacriticalGrave"}},
      {'{', {"lcub", "lbrace"}},
      {'|', {"verbar", "vert", "VerticalLine"}},
      {'}', {"rcub", "rbrace"}},
  };
  return table;
}

// The names a reader also ends without ";".
bool is_legacy_name(std::string_view name) {
  return name == "amp" || name == "AMP" || name == "lt" || name == "LT" || name == "gt" ||
         name == "GT" || name == "quot" || name == "QUOT";
}

// Null for a character without a name here, such as a letter, a digit or a space. The pointer
// leads into the static table, so it stays good for the whole run.
const std::vector<std::string_view>* names_of(char c) {
  for (const Named& named : named_references()) {
    if (named.c == c) return &named.names;
  }
  return nullptr;
}

bool is_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A number from 0 to n - 1. `n` must be at least 1: for 0 the upper bound would wrap to the
// largest size_t.
std::size_t below(std::mt19937_64& random, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

std::string hex(unsigned value, bool upper) {
  static constexpr char LOWER[] = "0123456789abcdef";
  static constexpr char UPPER[] = "0123456789ABCDEF";
  const char* digits = upper ? UPPER : LOWER;
  std::string out;
  // The body runs before the test, so that 0 gives "0" and not an empty text.
  do {
    out.insert(out.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return out;
}

std::string two_hex(unsigned char byte, bool upper) {
  std::string digits = hex(byte, upper);
  return digits.size() < 2 ? "0" + digits : digits;
}

// One character's decisions, always the same number of draws.
struct Draws {
  // Every field is drawn even where a character does not use it. The choices then depend on the
  // seed and the position alone, and two texts of the same length written from the same seed get
  // the same ones.
  std::size_t kind, zeros, upper, semicolon, pick;
};

Draws draw(std::mt19937_64& random) {
  Draws d{};
  d.kind = below(random, 4);
  d.zeros = below(random, 3);
  d.upper = below(random, 2);
  d.semicolon = below(random, 2);
  d.pick = below(random, 6);
  return d;
}

std::string html_written(std::string_view text, std::mt19937_64& random) {
  std::vector<Draws> draws;
  // All draws come first, because whether a reference may drop its ";" depends on how the next
  // character will be written.
  for (std::size_t i = 0; i < text.size(); ++i) draws.push_back(draw(random));
  // "&" is never left plain, since with the letters after it, it could be read as a reference.
  auto plain = [&](std::size_t i) { return draws[i].kind == 0 && text[i] != '&'; };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const Draws& d = draws[i];
    // A reader ends a reference without ";" only before what cannot go on
    // with it.
    bool next_free = i + 1 == text.size() || !plain(i + 1) ||
                     (!is_alphanumeric(text[i + 1]) && text[i + 1] != ';');
    if (plain(i)) {
      out += c;
      continue;
    }
    const std::vector<std::string_view>* names = names_of(c);
    // A character without a name falls through to a hexadecimal reference.
    if (d.kind == 3 && names != nullptr) {
      // `pick` is one of six values, and a character has one, two or three names, so each of its
      // names is equally likely.
      std::string_view name = (*names)[d.pick % names->size()];
      out += "&" + std::string(name);
      if (!(is_legacy_name(name) && d.semicolon == 0 && next_free)) out += ';';
      continue;
    }
    bool hexadecimal = d.kind == 2 || d.kind == 3;
    out += hexadecimal ? (d.upper != 0 ? "&#X" : "&#x") : "&#";
    out += std::string(d.zeros, '0');
    out += hexadecimal ? hex(static_cast<unsigned char>(c), d.pick % 2 == 0)
                       : std::to_string(static_cast<unsigned char>(c));
    // Without this check "a1" could become "&#971", which reads as code 971 and not as 97 followed
    // by "1". A plain ";" coming next would be swallowed as the end of the reference.
    if (!(d.semicolon == 0 && next_free)) out += ';';
  }
  return out;
}

// With `plus`, a space becomes "+" or "%20", and a real "+" always becomes "%2B", since a reader
// would take it for a space. "%" is always escaped, whatever was drawn.
std::string percent_written(std::string_view text, bool plus, std::mt19937_64& random) {
  std::string out;
  for (char c : text) {
    Draws d = draw(random);
    if (plus && c == ' ' && d.kind != 0) {
      out += '+';
    } else if (d.kind == 0 && c != '%' && !(plus && (c == '+' || c == ' '))) {
      out += c;
    } else {
      out += "%" + two_hex(static_cast<unsigned char>(c), d.upper != 0);
    }
  }
  return out;
}

std::string json_written(std::string_view text, std::mt19937_64& random) {
  std::string out;
  for (char c : text) {
    Draws d = draw(random);
    if (d.kind < 2) {
      out += "\\u00" + two_hex(static_cast<unsigned char>(c), d.upper != 0);
    } else if (c == '\\' || c == '"' || (c == '/' && d.upper != 0)) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

// Three bytes make 24 bits, cut into four groups of six: "a:b" gives "YTpi". Missing bytes count
// as zero bits, and their characters become "=" or nothing: "a" gives "YQ==" or "YQ".
std::string base64_of(std::string_view bytes, bool url_safe, bool padded) {
  const char* alphabet = url_safe
                             ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    std::size_t rest = bytes.size() - i;
    if (rest > 1) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (rest > 2) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += rest > 1 ? std::string(1, alphabet[n >> 6 & 63]) : padded ? "=" : "";
    out += rest > 2 ? std::string(1, alphabet[n & 63]) : padded ? "=" : "";
  }
  return out;
}

std::string base64_written(std::string_view text, std::mt19937_64& random) {
  std::string whole;
  // Up to 15 letters in front move the text to any of the three positions in a group of three
  // bytes, and so change every Base64 character it is written with.
  std::size_t before = below(random, 16);
  for (std::size_t i = 0; i < before; ++i) whole += static_cast<char>('a' + below(random, 26));
  whole += text;
  static constexpr std::array<std::string_view, 3> ENDS = {"", "\n", "\r\n"};
  whole += ENDS[below(random, 3)];
  bool url_safe = below(random, 2) != 0;
  bool padded = below(random, 2) != 0;
  return base64_of(whole, url_safe, padded);
}

void append_code_point(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    out += '?';  // only ASCII is echoed; anything else stands for itself
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits of the base from `at`: how many, and their value (capped).
std::size_t digits_at(std::string_view s, std::size_t at, int base, unsigned long& value) {
  std::size_t count = 0;
  value = 0;
  while (at + count < s.size()) {
    int digit = hex_value(s[at + count]);
    if (digit < 0 || digit >= base) break;
    // The cap is one past the last Unicode code point, so a long row of digits cannot overflow the
    // value. The count still takes in all the digits, and the caller skips the whole reference.
    value = std::min(value * base + digit, 0x110000UL);
    ++count;
  }
  return count;
}

// A single pass that does not read its own output again: "&amp;lt;" becomes "&lt;", and only
// another call makes it "<".
std::string html_decoded(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    if (s.substr(i).starts_with("&#")) {
      bool hexadecimal = i + 2 < s.size() && (s[i + 2] == 'x' || s[i + 2] == 'X');
      std::size_t start = i + (hexadecimal ? 3 : 2);
      unsigned long value = 0;
      std::size_t count = digits_at(s, start, hexadecimal ? 16 : 10, value);
      // Without digits, as in "&#;", the code goes on to the names, finds an empty one, and the
      // "&" is kept as it stands.
      if (count > 0) {
        append_code_point(out, value);
        i = start + count;
        if (i < s.size() && s[i] == ';') ++i;
        continue;
      }
    }
    std::size_t end = i + 1;
    while (end < s.size() && is_alphanumeric(s[end])) ++end;
    std::string_view name = s.substr(i + 1, end - i - 1);
    bool decoded = false;
    for (const Named& named : named_references()) {
      for (std::string_view known : named.names) {
        bool whole = name == known && end < s.size() && s[end] == ';';
        // A legacy name needs only to begin the letters found, so "&ltfoo" gives "<foo". Only the
        // length of the known name is skipped, and the rest is read as text.
        bool legacy = is_legacy_name(known) && name.starts_with(known);
        if (!decoded && (whole || legacy)) {
          out += named.c;
          i += 1 + known.size() + (whole ? 1 : 0);
          decoded = true;
        }
      }
    }
    if (!decoded) out += s[i++];
  }
  return out;
}

std::string percent_decoded(std::string_view s, bool plus) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must be there. A "%" without them is kept, and the reading goes on at the next
    // character.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += plus && s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

std::string backslash_decoded(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i++];
      continue;
    }
    char kind = s[i + 1];
    unsigned long value = 0;
    if ((kind == 'u' || kind == 'x') && i + 2 < s.size() && s[i + 2] == '{') {
      std::size_t count = digits_at(s, i + 3, 16, value);
      if (count > 0 && i + 3 + count < s.size() && s[i + 3 + count] == '}') {
        append_code_point(out, value);
        // The backslash, the letter and the two braces make four, besides the digits.
        i += 4 + count;
        continue;
      }
    }
    std::size_t width = kind == 'u' ? 4 : kind == 'x' ? 2 : 0;
    if (width > 0 && digits_at(s.substr(0, i + 2 + width), i + 2, 16, value) == width) {
      append_code_point(out, value);
      i += 2 + width;
      continue;
    }
    static constexpr std::string_view SIMPLE = "\"\\/'";
    if (SIMPLE.find(kind) != std::string_view::npos) {
      out += kind;
      i += 2;
      continue;
    }
    out += s[i++];
  }
  return out;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  // Both alphabets are taken at once, so the caller need not know which one was used. "=" has no
  // value and ends a run.
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Every run of Base64 characters of `s`, decoded from each of its first
// four characters.
void add_base64_readings(std::string_view s, std::set<std::string>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (base64_value(s[i]) < 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && base64_value(s[end]) >= 0) ++end;
    // Other Base64 characters may stand right before the encoded text, so its groups of four can
    // begin at any of four offsets. In "xYTpi" only the start at the second character gives "a:b".
    for (std::size_t from = i; from < i + 4 && from < end; ++from) {
      std::string bytes;
      unsigned bits = 0;
      int count = 0;
      for (std::size_t k = from; k < end; ++k) {
        // At most 12 of these bits are still needed, fewer than eight left over and six new ones;
        // the mask drops the old ones.
        bits = (bits << 6 | static_cast<unsigned>(base64_value(s[k]))) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
          count -= 8;
          bytes += static_cast<char>(bits >> count & 0xFF);
        }
      }
      out.insert(bytes);
    }
    i = end;
  }
}

}  // namespace

const char* writing_name(Writing writing) {
  switch (writing) {
    case Writing::plain: return "plain";
    case Writing::html_references: return "HTML references";
    case Writing::percent: return "percent escapes";
    case Writing::percent_plus: return "percent escapes with +";
    case Writing::json_escapes: return "JSON escapes";
    case Writing::base64: return "Base64";
    default: return "?";
  }
}

std::string written(std::string_view text, Writing writing, std::mt19937_64& random) {
  switch (writing) {
    case Writing::html_references: return html_written(text, random);
    case Writing::percent: return percent_written(text, false, random);
    case Writing::percent_plus: return percent_written(text, true, random);
    case Writing::json_escapes: return json_written(text, random);
    case Writing::base64: return base64_written(text, random);
    default: return std::string(text);
  }
}

std::set<std::string> readings(std::string_view text) {
  std::set<std::string> texts = {std::string(text)};
  // Two rounds undo one writing laid over another. Each round keeps the texts it began with, so a
  // text written only once is found as well. One text grows to at most 5 and then 25.
  for (int depth = 0; depth < 2; ++depth) {
    std::set<std::string> next = texts;
    for (const std::string& t : texts) {
      next.insert(html_decoded(t));
      next.insert(percent_decoded(t, false));
      next.insert(percent_decoded(t, true));
      next.insert(backslash_decoded(t));
    }
    texts = std::move(next);
  }
  // Base64 is read last and into a separate set, so that what it gives is not decoded again.
  std::set<std::string> all = texts;
  for (const std::string& t : texts) add_base64_readings(t, all);
  return all;
}

std::set<std::string> windows_shown(const std::set<std::string>& readings,
                                    std::string_view secret) {
  std::set<std::string> shown;
  // "abcdef" has the windows "abcd", "bcde" and "cdef". Adding to `i`, and not subtracting from
  // the size, keeps a secret under four characters from wrapping; it has no windows, and the
  // result is empty.
  for (std::size_t i = 0; i + 4 <= secret.size(); ++i) {
    std::string window(secret.substr(i, 4));
    for (const std::string& reading : readings) {
      if (reading.find(window) != std::string::npos) {
        shown.insert(window);
        break;
      }
    }
  }
  return shown;
}

}  // namespace vornik::test
