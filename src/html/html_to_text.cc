#include "src/html/html_to_text.h"

#include <cstring>
#include <optional>
#include <vector>

#include "src/html/converter.h"
#include "src/html/elements.h"
#include "src/html/skip.h"
#include "src/html/text_runs.h"
#include "src/xml/entities.h"
#include "src/xml/markup.h"

namespace vornik {
namespace {

// An <article> or <main> is taken as the page only when its content (raw
// HTML, tags included) is longer than this; a shorter one is more likely a
// teaser or a widget than the page itself.
constexpr std::size_t MINIMUM_MAIN_CONTENT = 200;

// The converter's state: the input, how far it has been read, the output
// and a scratch buffer for decoding text runs that hold references.
struct Converter {
  std::string_view html;
  std::size_t pos = 0;
  std::string out;
  std::string decoded;

  void append_text(std::string_view run) {
    if (run.empty()) return;
    if (std::memchr(run.data(), '&', run.size()) == nullptr) {
      append_collapsed(out, run);
      return;
    }
    decoded.clear();
    append_decoded_entities(decoded, run);
    append_collapsed(out, decoded);
  }

  // Moves pos just past the first `terminator` at or after `from`, or to
  // the end when there is none (which drops the rest of the input).
  void skip_past(std::size_t from, std::string_view terminator) {
    std::size_t found = html.find(terminator, from);
    pos = found == std::string_view::npos ? html.size() : found + terminator.size();
  }

  // Marks the boundary an element's tags make (after a skipped element,
  // the one its tags would have made).
  void mark_boundary(Boundary boundary) {
    if (boundary == Boundary::kLine) {
      end_line(out);
    } else if (boundary == Boundary::kCell) {
      out += ' ';
    }
  }

  // The boundary of a skipped element: none for a hidden one, which takes
  // no room in the layout (tested only when there is a boundary to mark).
  void mark_boundary_unless_hidden(std::string_view inner, Boundary boundary) {
    if (boundary != Boundary::kNone && !is_hidden_element(inner)) mark_boundary(boundary);
  }

  // Handles the tag whose inner text lies between "<" and ">".
  void handle_tag(std::string_view inner) {
    bool closing = !inner.empty() && inner.front() == '/';
    std::string_view name = converter_tag_name(inner);
    ElementClass element = classify_element(inner, name);
    Boundary boundary = element.boundary;
    if (closing) {
      mark_boundary(boundary);
    } else if (element.dropped) {
      pos = skip_dropped_element(html, pos, name);
      mark_boundary_unless_hidden(inner, boundary);
    } else if (has_boilerplate_marker(inner)) {
      pos = skip_boilerplate_element(html, pos, name);
      mark_boundary_unless_hidden(inner, boundary);
    } else if (is_hidden_element(inner)) {
      if (!is_void_element(name)) pos = skip_boilerplate_element(html, pos, name);
    } else {
      mark_boundary(boundary);
    }
  }

  // Handles the markup that starts with the "<" at html[lt]; returns false
  // when that "<" has no ">" and so starts the final text.
  bool handle_markup(std::size_t lt) {
    std::string_view rest = html.substr(lt);
    if (rest.starts_with("<!--")) {
      skip_past(lt + 4, "-->");
      return true;
    }
    if (rest.starts_with("<![CDATA[")) {
      skip_past(lt + 9, "]]>");
      return true;
    }
    std::size_t gt = html.find('>', lt + 1);
    if (gt == std::string_view::npos) return false;
    pos = gt + 1;
    handle_tag(html.substr(lt + 1, gt - lt - 1));
    return true;
  }

  void run() {
    out.reserve(html.size() / 2);
    while (pos < html.size()) {
      std::size_t lt = html.find('<', pos);  // a memchr
      if (lt == std::string_view::npos) break;
      append_text(html.substr(pos, lt - pos));
      pos = lt;
      if (!handle_markup(lt)) break;
    }
    append_text(html.substr(pos));
  }
};

// The content of the only element named `name`, when there is exactly one
// and it is long enough to be the page.
std::optional<std::string_view> sole_main_element(std::string_view html, std::string_view name) {
  if (!may_contain_element(html, name)) return std::nullopt;
  std::vector<std::string_view> found = find_elements(html, name);
  if (found.size() == 1 && found[0].size() > MINIMUM_MAIN_CONTENT) {
    return found[0];
  }
  return std::nullopt;
}

}  // namespace

std::string convert_html(std::string_view html) {
  Converter converter;
  converter.html = html;
  converter.run();
  return tidy_text(converter.out);
}

std::string html_to_text(std::string_view html) {
  if (auto article = sole_main_element(html, "article")) {
    return convert_html(*article);
  }
  if (auto main = sole_main_element(html, "main")) {
    return convert_html(*main);
  }
  return convert_html(html);
}

}  // namespace vornik
