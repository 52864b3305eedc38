#include "src/html/elements.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// The elements a browser lays out as blocks (the rendering of elements with
// display block, list-item, table and the table's parts), the document's
// own frame (html, head, body), line breaks and the options of a form's
// lists, in byte order for the binary search. Everything else is inline.
constexpr std::array<std::string_view, 54> BLOCK_ELEMENTS = {
    "address",   "article",  "aside",      "blockquote", "body",     "br",     "caption",
    "center",    "dd",       "details",    "dialog",     "dir",      "div",    "dl",
    "dt",        "fieldset", "figcaption", "figure",     "footer",   "form",   "frameset",
    "h1",        "h2",       "h3",         "h4",         "h5",       "h6",     "head",
    "header",    "hgroup",   "hr",         "html",       "legend",   "li",     "listing",
    "main",      "menu",     "nav",        "ol",         "optgroup", "option", "p",
    "plaintext", "pre",      "search",     "section",    "summary",  "table",  "tbody",
    "tfoot",     "thead",    "tr",         "ul",         "xmp"};
static_assert(std::is_sorted(BLOCK_ELEMENTS.begin(), BLOCK_ELEMENTS.end()));

constexpr std::string_view VOID_ELEMENTS[] = {"area",  "base",   "br",    "col",  "embed",
                                              "hr",    "img",    "input", "link", "meta",
                                              "param", "source", "track", "wbr"};

// No block element has a longer name.
constexpr std::size_t LONGEST_BLOCK_NAME = 10;

bool is_block_element(std::string_view name) {
  if (name.size() > LONGEST_BLOCK_NAME) return false;
  char lower[LONGEST_BLOCK_NAME];
  for (std::size_t i = 0; i < name.size(); ++i) lower[i] = to_ascii_lower(name[i]);
  return std::binary_search(BLOCK_ELEMENTS.begin(), BLOCK_ELEMENTS.end(),
                            std::string_view(lower, name.size()));
}

bool is_table_cell(std::string_view name) {
  return equals_ignoring_ascii_case(name, "td") || equals_ignoring_ascii_case(name, "th");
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

Boundary element_boundary(std::string_view inner, std::string_view name) {
  if (name.empty() || !name_ends_at_letters(inner, name)) return Boundary::kNone;
  if (is_block_element(name)) return Boundary::kLine;
  if (is_table_cell(name)) return Boundary::kCell;
  return Boundary::kNone;
}

bool is_void_element(std::string_view name) {
  for (std::string_view element : VOID_ELEMENTS) {
    if (equals_ignoring_ascii_case(name, element)) return true;
  }
  return false;
}

bool is_hidden_element(std::string_view inner) {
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
