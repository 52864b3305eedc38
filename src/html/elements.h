// What an element's tags stand for in the text, as a browser lays the
// element out: the line a block ends, the space between table cells, or
// nothing at all for inline (phrasing) content, unknown and namespaced
// elements; and whether an opening tag's attributes hide the element.
//
// Names are compared ignoring ASCII case. The arguments are borrowed for the
// call only; nothing here fails.
#ifndef VORNIK_SRC_HTML_ELEMENTS_H_
#define VORNIK_SRC_HTML_ELEMENTS_H_

#include <string_view>

namespace vornik {

enum class Boundary {
  kNone,  // inline: the words on either side run on
  kLine,  // a block: its tags end the line
  kCell,  // a table cell: one space from its neighbours on the row's line
};

// What the converter makes of an element: the boundary its tags mark, and
// whether it is dropped with its content by name (script, style, nav, ...).
struct ElementClass {
  Boundary boundary = Boundary::kNone;
  bool dropped = false;
};

// The class of the element whose tag has inner text `inner` and the name
// `name` (a slice of inner, as converter_tag_name reads it), found with one
// lookup per tag. A name that goes on past its letters and digits
// ("ac:link", "my-widget") is of an element the converter does not know,
// hence inline, as is the empty name.
ElementClass classify_element(std::string_view inner, std::string_view name);

// Whether `name` is an element without content or end tag (br, img, ...).
bool is_void_element(std::string_view name);

// Whether the inner text of an opening tag has the "hidden" attribute or a
// "style" attribute whose last "display" declaration is "none".
bool is_hidden_element(std::string_view inner);

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_ELEMENTS_H_
