#include "src/html/elements.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// The elements a browser lays out as blocks (the rendering of elements with
// display block, list-item, table and the table's parts), the document's
// own frame (html, head, body), line breaks and the options of a form's
// lists; and the table cells. Every other element is inline. The elements
// dropped by name are marked here too, so that one lookup tells both.
struct KnownElement {
  std::string_view name;
  Boundary boundary;
  bool dropped = false;
};
constexpr KnownElement KNOWN_ELEMENTS[] = {
    {"address", Boundary::kLine},
    {"article", Boundary::kLine},
    {"aside", Boundary::kLine, true},
    {"blockquote", Boundary::kLine},
    {"body", Boundary::kLine},
    {"br", Boundary::kLine},
    {"caption", Boundary::kLine},
    {"center", Boundary::kLine},
    {"dd", Boundary::kLine},
    {"details", Boundary::kLine},
    {"dialog", Boundary::kLine},
    {"dir", Boundary::kLine},
    {"div", Boundary::kLine},
    {"dl", Boundary::kLine},
    {"dt", Boundary::kLine},
    {"fieldset", Boundary::kLine},
    {"figcaption", Boundary::kLine},
    {"figure", Boundary::kLine},
    {"footer", Boundary::kLine, true},
    {"form", Boundary::kLine},
    {"frameset", Boundary::kLine},
    {"h1", Boundary::kLine},
    {"h2", Boundary::kLine},
    {"h3", Boundary::kLine},
    {"h4", Boundary::kLine},
    {"h5", Boundary::kLine},
    {"h6", Boundary::kLine},
    {"head", Boundary::kLine},
    {"header", Boundary::kLine, true},
    {"hgroup", Boundary::kLine},
    {"hr", Boundary::kLine},
    {"html", Boundary::kLine},
    {"legend", Boundary::kLine},
    {"li", Boundary::kLine},
    {"listing", Boundary::kLine},
    {"main", Boundary::kLine},
    {"menu", Boundary::kLine},
    {"nav", Boundary::kLine, true},
    {"ol", Boundary::kLine},
    {"optgroup", Boundary::kLine},
    {"option", Boundary::kLine},
    {"p", Boundary::kLine},
    {"plaintext", Boundary::kLine},
    {"pre", Boundary::kLine},
    {"search", Boundary::kLine},
    {"section", Boundary::kLine},
    {"summary", Boundary::kLine},
    {"table", Boundary::kLine},
    {"tbody", Boundary::kLine},
    {"td", Boundary::kCell},
    {"tfoot", Boundary::kLine},
    {"th", Boundary::kCell},
    {"thead", Boundary::kLine},
    {"tr", Boundary::kLine},
    {"ul", Boundary::kLine},
    {"xmp", Boundary::kLine},
    // Dropped with their content: scripts, styles and the page's frame.
    {"noscript", Boundary::kNone, true},
    {"script", Boundary::kNone, true},
    {"style", Boundary::kNone, true}};

// A name of up to KEY_BYTES bytes, lower-cased, as one integer: a tag's
// name is then found among the known ones by integer comparisons, which
// costs far less per tag than comparing strings.
constexpr std::size_t KEY_BYTES = 8;
constexpr std::size_t LONGEST_KNOWN_NAME = 10;

constexpr std::uint64_t name_key(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size() && i < KEY_BYTES; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * i);
  }
  return key;
}

// The known elements of short names in an open-addressing table by key:
// one multiplication and, nearly always, one comparison per tag.
constexpr std::size_t SLOT_BITS = 7;
constexpr std::size_t SLOTS = std::size_t{1} << SLOT_BITS;

struct Slot {
  std::uint64_t key = 0;  // 0: empty, since no name is empty
  ElementClass element;
};

constexpr std::size_t first_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - SLOT_BITS));
}

constexpr auto SHORT_NAMES = [] {
  std::array<Slot, SLOTS> slots{};
  for (const KnownElement& element : KNOWN_ELEMENTS) {
    if (element.name.size() > KEY_BYTES) continue;
    std::uint64_t key = name_key(element.name);
    std::size_t slot = first_slot(key);
    while (slots[slot].key != 0) slot = (slot + 1) % SLOTS;
    slots[slot] = {key, {element.boundary, element.dropped}};
  }
  return slots;
}();

constexpr std::string_view VOID_ELEMENTS[] = {"area",  "base",   "br",    "col",  "embed",
                                              "hr",    "img",    "input", "link", "meta",
                                              "param", "source", "track", "wbr"};

ElementClass known_element(std::string_view name) {
  if (name.size() <= KEY_BYTES) {
    std::uint64_t key = name_key(name);
    for (std::size_t slot = first_slot(key);; slot = (slot + 1) % SLOTS) {
      if (SHORT_NAMES[slot].key == key) return SHORT_NAMES[slot].element;
      if (SHORT_NAMES[slot].key == 0) return {};
    }
  }
  if (name.size() > LONGEST_KNOWN_NAME) return {};
  for (const KnownElement& element : KNOWN_ELEMENTS) {
    if (equals_ignoring_ascii_case(name, element.name)) return {element.boundary, element.dropped};
  }
  return {};
}

// Whether the tag's name ends where its letters and digits do: at the end
// of the inner text, at white space or at a "/".
bool name_ends_at_letters(std::string_view inner, std::string_view name) {
  std::size_t end = static_cast<std::size_t>(name.data() - inner.data()) + name.size();
  if (end == inner.size()) return true;
  unsigned char next = static_cast<unsigned char>(inner[end]);
  return next == '/' || is_ascii_white_space(next);
}

bool is_attribute_name_end(char c) {
  return c == '=' || c == '/' || c == '>' || is_ascii_white_space(static_cast<unsigned char>(c));
}

std::string_view trim_ascii_white_space(std::string_view text) {
  while (!text.empty() && is_ascii_white_space(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_ascii_white_space(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Whether a CSS declaration list's last "display" declaration says "none"
// (names and keywords ignoring ASCII case, "!important" allowed).
bool displays_none(std::string_view style) {
  bool none = false;
  while (!style.empty()) {
    std::size_t semicolon = std::min(style.find(';'), style.size());
    std::string_view declaration = style.substr(0, semicolon);
    style.remove_prefix(std::min(semicolon + 1, style.size()));
    std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    if (!equals_ignoring_ascii_case(trim_ascii_white_space(declaration.substr(0, colon)),
                                    "display")) {
      continue;
    }
    std::string_view value = trim_ascii_white_space(declaration.substr(colon + 1));
    std::size_t bang = value.find('!');
    if (bang != std::string_view::npos) value = trim_ascii_white_space(value.substr(0, bang));
    none = equals_ignoring_ascii_case(value, "none");
  }
  return none;
}

}  // namespace

ElementClass classify_element(std::string_view inner, std::string_view name) {
  if (name.empty()) return {};
  ElementClass element = known_element(name);
  // "script-x" is still dropped as "script", as it always was; its
  // layout is that of an element the converter does not know.
  if (!name_ends_at_letters(inner, name)) element.boundary = Boundary::kNone;
  return element;
}

bool is_void_element(std::string_view name) {
  for (std::string_view element : VOID_ELEMENTS) {
    if (equals_ignoring_ascii_case(name, element)) return true;
  }
  return false;
}

bool is_hidden_element(std::string_view inner) {
  // Both "hidden" and "display" hold a "d": most tags go without a parse.
  // The tag's own name ("div", "dd") is passed over for that test.
  std::size_t attributes = 0;
  while (attributes < inner.size() && !is_attribute_name_end(inner[attributes])) ++attributes;
  std::string_view rest = inner.substr(attributes);
  if (std::memchr(rest.data(), 'd', rest.size()) == nullptr &&
      std::memchr(rest.data(), 'D', rest.size()) == nullptr) {
    return false;
  }
  // Attributes as a browser reads them: a name, then optionally "=" and a
  // value, quoted or up to white space; the tag's name is the first "name".
  std::size_t i = 0;
  const std::size_t n = inner.size();
  bool first = true;
  while (i < n) {
    while (i < n &&
           (inner[i] == '/' || is_ascii_white_space(static_cast<unsigned char>(inner[i])))) {
      ++i;
    }
    std::size_t name_start = i;
    if (i < n && inner[i] == '=') ++i;  // a name may begin with "="
    while (i < n && !is_attribute_name_end(inner[i])) ++i;
    std::string_view name = inner.substr(name_start, i - name_start);
    while (i < n && is_ascii_white_space(static_cast<unsigned char>(inner[i]))) ++i;
    std::string_view value;
    if (i < n && inner[i] == '=') {
      ++i;
      while (i < n && is_ascii_white_space(static_cast<unsigned char>(inner[i]))) ++i;
      if (i < n && (inner[i] == '"' || inner[i] == '\'')) {
        char quote = inner[i++];
        std::size_t close = std::min(inner.find(quote, i), n);
        value = inner.substr(i, close - i);
        i = std::min(close + 1, n);
      } else {
        std::size_t start = i;
        while (i < n && !is_ascii_white_space(static_cast<unsigned char>(inner[i]))) ++i;
        value = inner.substr(start, i - start);
      }
    }
    if (first) {
      first = false;
      continue;
    }
    if (equals_ignoring_ascii_case(name, "hidden")) return true;
    if (equals_ignoring_ascii_case(name, "style") && displays_none(value)) return true;
  }
  return false;
}

}  // namespace vornik
