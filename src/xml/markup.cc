/*
 * Finds elements by name in markup without building a tree and without failing on broken input.
 * next_tag is the scanner: it steps over comments, processing instructions and declarations and
 * returns one tag at a time with its offsets. find_elements drives it from each tag's end and
 * pairs opening with closing tags by counting depth, while may_contain_element is a cheap test to
 * run beforehand. The names and contents returned are views into the text, which must outlive
 * them.
 */
#include "src/xml/markup.h"

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

constexpr std::string_view CDATA_OPEN = "<![CDATA[";

// Offset just past the first `terminator` at or after `from`, or the end of
// the text when there is none.
std::size_t past(std::string_view text, std::size_t from, std::string_view terminator) {
  std::size_t found = text.find(terminator, from);
  return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// The tag name inside a tag's inner text: every leading and trailing "/"
// removed, cut at the first white-space character.
std::string_view inner_tag_name(std::string_view inner) {
  std::size_t first = inner.find_first_not_of('/');
  if (first == std::string_view::npos) return inner.substr(inner.size());
  std::size_t last = inner.find_last_not_of('/');
  std::string_view name = inner.substr(first, last + 1 - first);
  return name.substr(0, find_white_space(name));
}

}  // namespace

// False means that find_elements would find nothing; true is only a hint, since "<bold>" passes
// for "b".
bool may_contain_element(std::string_view text, std::string_view wanted) {
  if (wanted.empty()) return true;
  // An opening tag's name starts right after its "<" (a leading "/" makes
  // it a closing tag), and a namespaced name's local part after a ":".
  for (char name_start : {'<', ':'}) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      pos = text.find(name_start, pos);  // a memchr
      if (pos == std::string_view::npos) break;
      ++pos;
      if (starts_with_ignoring_ascii_case(text.substr(pos), wanted)) {
        return true;
      }
    }
  }
  return false;
}

std::optional<MarkupTag> next_tag(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    std::size_t lt = text.find('<', offset);
    if (lt == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(lt);
    // Has to be tested before the "<!" case below, which would end the section at its first ">".
    if (rest.starts_with(CDATA_OPEN)) {
      std::size_t end = past(text, lt + CDATA_OPEN.size(), "]]>");
      // The empty name and the self-closing mark keep find_elements from counting a CDATA section
      // as a level of nesting.
      return MarkupTag{text.substr(lt, 0), lt, end, false, true};
    }
    if (rest.starts_with("<!--")) {
      offset = past(text, lt + 4, "-->");
      continue;
    }
    if (rest.starts_with("<?")) {
      offset = past(text, lt + 2, "?>");
      continue;
    }
    if (rest.starts_with("<!")) {
      offset = past(text, lt + 2, ">");
      continue;
    }
    std::size_t gt = text.find('>', lt + 1);
    if (gt == std::string_view::npos) return std::nullopt;
    std::string_view inner = text.substr(lt + 1, gt - lt - 1);
    return MarkupTag{inner_tag_name(inner), lt, gt + 1, inner.starts_with('/'),
                     inner.ends_with('/')};
  }
  return std::nullopt;
}

// A wanted "link" matches "ac:link", but a wanted "ac:link" matches neither "link" nor "ri:link".
bool tag_name_matches(std::string_view name, std::string_view wanted) {
  if (equals_ignoring_ascii_case(name, wanted)) return true;
  if (wanted.find(':') != std::string_view::npos) return false;
  std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return false;
  return equals_ignoring_ascii_case(name.substr(colon + 1), wanted);
}

// Returns the outermost matches only: "<b>x<b>y</b>z</b>" gives the single content "x<b>y</b>z".
std::vector<std::string_view> find_elements(std::string_view text, std::string_view wanted) {
  std::vector<std::string_view> found;
  std::size_t offset = 0;
  while (auto tag = next_tag(text, offset)) {
    offset = tag->end;
    if (tag->closing || !tag_name_matches(tag->name, wanted)) continue;
    if (tag->self_closing) {
      found.push_back(text.substr(tag->end, 0));
      continue;
    }
    std::size_t content_start = tag->end;
    std::size_t content_end = text.size();
    std::size_t depth = 1;
    while (auto inner = next_tag(text, offset)) {
      offset = inner->end;
      if (inner->self_closing || !tag_name_matches(inner->name, wanted)) {
        continue;
      }
      if (!inner->closing) {
        ++depth;
      } else if (--depth == 0) {
        content_end = inner->start;
        break;
      }
    }
    // A closing tag starts before the end of the text, so equality means that none was found; the
    // content then runs to the end and the search is over.
    if (content_end == text.size()) offset = text.size();
    found.push_back(text.substr(content_start, content_end - content_start));
  }
  return found;
}

}  // namespace vornik
