/*
 * Decides from a tag's attributes whether its element is page furniture, and finds where an
 * element to be left out ends. The caller reads the name with converter_tag_name and passes it to
 * a skip with the position just past the opening tag. Both skips return the position after the
 * matching end tag, or the end of the input when there is none.
 */
#include "src/html/skip.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

constexpr std::string_view BOILERPLATE_MARKERS[] = {
    "toc",          "navbox",         "aui-nav",        "catlinks",         "printfooter",
    "mw-jump-link", "mw-editsection", "expand-control", "pagesectionheader"};

bool is_quote(char c) { return c == '\'' || c == '"'; }

bool is_marker_attribute(std::string_view name) {
  return equals_ignoring_ascii_case(name, "id") || equals_ignoring_ascii_case(name, "role") ||
         equals_ignoring_ascii_case(name, "class");
}

bool is_boilerplate_marker(std::string_view word) {
  for (std::string_view marker : BOILERPLATE_MARKERS) {
    if (equals_ignoring_ascii_case(word, marker)) return true;
  }
  return false;
}

bool has_marker_word(std::string_view value) {
  bool found = false;
  for_each_word(value,
                [&](std::string_view word) { found = found || is_boilerplate_marker(word); });
  return found;
}

// The last word of text, or an empty slice when it has none.
std::string_view last_word(std::string_view text) {
  // Trailing white space is passed over first, so "div class " before an "=" still yields "class".
  std::size_t end = text.size();
  while (std::size_t n = white_space_length_before(text, end)) end -= n;
  std::size_t start = end;
  while (start > 0 && white_space_length_before(text, start) == 0) --start;
  return text.substr(start, end - start);
}

}  // namespace

std::string_view converter_tag_name(std::string_view inner) {
  std::size_t start = 0;
  while (start < inner.size() && inner[start] == '/') ++start;
  std::size_t end = start;
  while (end < inner.size() && is_ascii_alphanumeric(inner[end])) ++end;
  // The name stops at the first other character: "ac:link" gives "ac".
  return inner.substr(start, end - start);
}

bool has_boilerplate_marker(std::string_view inner) {
  std::string_view rest = inner;
  while (true) {
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view attribute = last_word(rest.substr(0, equals));
    std::string_view v = trim_white_space_start(rest.substr(equals + 1));
    std::string_view value;
    if (!v.empty()) {
      // Noted before the quotes are stripped, because it decides whether the value ends at a quote
      // or at white space.
      bool quoted = is_quote(v.front());
      while (!v.empty() && is_quote(v.front())) v.remove_prefix(1);
      std::size_t value_end =
          quoted ? std::min(v.find_first_of("'\""), v.size()) : find_white_space(v);
      value = v.substr(0, value_end);
    }
    if (is_marker_attribute(attribute) && has_marker_word(value)) return true;
    // What follows the value; a closing quote stays in front, harmlessly.
    rest = v.substr(value.size());
  }
}

std::size_t skip_dropped_element(std::string_view html, std::size_t from, std::string_view name) {
  std::size_t pos = from;
  while (true) {
    std::size_t open = html.find("</", pos);
    if (open == std::string_view::npos) return html.size();
    // A prefix match, so any longer name that starts with this one also ends the skip.
    if (starts_with_ignoring_ascii_case(html.substr(open + 2), name)) {
      std::size_t gt = html.find('>', open + 2);
      return gt == std::string_view::npos ? html.size() : gt + 1;
    }
    pos = open + 1;
  }
}

std::size_t skip_boilerplate_element(std::string_view html, std::size_t from,
                                     std::string_view name) {
  // The opening tag the caller has already read counts as the first level.
  std::size_t depth = 1;
  std::size_t pos = from;
  while (true) {
    std::size_t lt = html.find('<', pos);
    if (lt == std::string_view::npos) return html.size();
    std::size_t gt = html.find('>', lt + 1);
    if (gt == std::string_view::npos) return html.size();
    std::string_view inner = html.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;
    // A tag ending in "/" changes no depth, since no end tag is expected for it.
    if (inner.ends_with('/') || !equals_ignoring_ascii_case(converter_tag_name(inner), name)) {
      continue;
    }
    if (!inner.starts_with('/')) {
      ++depth;
    } else if (--depth == 0) {
      return pos;
    }
  }
}

}  // namespace vornik
