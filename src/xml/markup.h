// A tag scanner over raw markup, and element search built on it. No tree is
// built: the text is scanned byte by byte for the ASCII characters that
// matter, malformed markup is accepted and nothing fails.
//
// Every string_view returned here (tag names, element contents) is a slice of
// the text passed in and is valid as long as that text is.
#ifndef VORNIK_SRC_XML_MARKUP_H_
#define VORNIK_SRC_XML_MARKUP_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vornik {

// One tag found in a text.
struct MarkupTag {
  std::string_view name;  // slice of the text; empty for a CDATA section
  std::size_t start;      // offset of the tag's "<"
  std::size_t end;        // offset just past its ">" (or "]]>"; or the end
                          // of the text for an unterminated CDATA section)
  bool closing;           // an end tag ("</x>")
  bool self_closing;      // "<x/>"; always set for a CDATA section
};

// The next tag at or after offset (a character boundary), skipping comments,
// processing instructions and declarations. Nothing when no tag is left, or
// when a "<" has no ">" after it (which ends the search).
std::optional<MarkupTag> next_tag(std::string_view text, std::size_t offset);

// Whether a tag name matches the wanted name: equal ignoring ASCII case, or,
// when only the tag name has a namespace prefix ("x:article"), its part after
// the last ":" equals the wanted name ignoring ASCII case.
bool tag_name_matches(std::string_view name, std::string_view wanted);

// The content of every outermost element named `wanted`, in document order.
// A self-closing element gives an empty content; an element whose end tag is
// missing runs to the end of the text. Nesting of the same name is counted.
std::vector<std::string_view> find_elements(std::string_view text, std::string_view wanted);

// A quick test that is false only when find_elements(text, wanted) is sure
// to find nothing: no "<" or ":" in text is followed by the wanted name
// (ignoring ASCII case), so no opening tag can match. Much cheaper than
// scanning the tags.
bool may_contain_element(std::string_view text, std::string_view wanted);

}  // namespace vornik

#endif  // VORNIK_SRC_XML_MARKUP_H_
