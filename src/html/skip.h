// Recognising and skipping the elements whose content the converter drops:
// the elements dropped by name (script, style, nav, ...) and elements marked
// as wiki furniture by a word in their id, role or class attribute.
//
// The skips search the input in place, ignoring ASCII case, so each costs
// only the bytes it skips. Offsets are into the html passed in.
#ifndef VORNIK_SRC_HTML_SKIP_H_
#define VORNIK_SRC_HTML_SKIP_H_

#include <cstddef>
#include <string_view>

namespace vornik {

// The tag name as the converter reads it from a tag's inner text: leading
// "/" dropped, then the longest run of ASCII letters and digits. A slice of
// inner, in its original case.
std::string_view converter_tag_name(std::string_view inner);

// Whether the inner text of an opening tag carries a boilerplate marker
// ("toc", "navbox", ...) as a word of its id, role or class attribute.
bool has_boilerplate_marker(std::string_view inner);

// Skips a dropped element whose opening tag ends just before `from`: returns
// the offset just past the ">" of the first "</" followed by `name` (a
// prefix test, nesting not counted), or html.size() when there is none.
std::size_t skip_dropped_element(std::string_view html, std::size_t from, std::string_view name);

// Skips a boilerplate element named `name` whose opening tag ends just
// before `from`, counting nesting of that name: returns the offset just past
// the ">" of its matching end tag, or html.size() when there is none. Every
// "<" to the next ">" counts as a tag here, comments included.
std::size_t skip_boilerplate_element(std::string_view html, std::size_t from,
                                     std::string_view name);

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_SKIP_H_
