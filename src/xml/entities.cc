#include "src/xml/entities.h"

#include <cstdint>
#include <optional>

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// The longest distance from "&" to its ";" that still makes a reference.
constexpr std::size_t MAX_REFERENCE_SPAN = 12;

std::optional<char> named_reference(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name == "nbsp") return ' ';
  return std::nullopt;
}

// The scalar value of a numeric reference's name ("#65", "#x41", "#+65"),
// or nothing when it does not name a Unicode scalar value.
std::optional<std::uint32_t> numeric_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  std::string_view digits = name.substr(1);
  unsigned base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d = hex_digit_value(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return std::nullopt;
    value = value * base + static_cast<unsigned>(d);
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Writes the reference that starts with the "&" at text[amp] and returns
// the offset where scanning goes on.
std::size_t append_reference(std::string& out, std::string_view text, std::size_t amp) {
  std::string_view window = text.substr(amp + 1, MAX_REFERENCE_SPAN);
  std::size_t k = window.find(';');
  if (k == std::string_view::npos) {
    out += '&';
    return amp + 1;
  }
  std::string_view name = window.substr(0, k);
  std::size_t after = amp + k + 2;
  if (auto c = named_reference(name)) {
    out += *c;
  } else if (auto scalar = numeric_reference(name)) {
    append_utf8(out, *scalar);
  } else {
    out.append(text.substr(amp, after - amp));
  }
  return after;
}

}  // namespace

void append_decoded_entities(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t amp = text.find('&', pos);  // a memchr
    if (amp == std::string_view::npos) break;
    out.append(text.substr(pos, amp - pos));
    pos = append_reference(out, text, amp);
  }
  if (pos < text.size()) out.append(text.substr(pos));
}

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_decoded_entities(out, text);
  return out;
}

}  // namespace vornik
