// HTML to plain text, in one forward scan without a document tree.
//
// The text keeps a page's words in reading order as a browser lays them
// out: one line per block (paragraphs, list items, table rows, headings,
// divisions, tables, lists, line breaks, ...), table cells one space apart,
// and nothing at the tags of inline elements, so that a word marked up
// inside itself (H<sub>2</sub>O) stays one word. It drops scripts, styles,
// navigation, headers, footers, elements hidden by their style or the
// hidden attribute and elements marked as wiki furniture (tables of
// contents, edit links, category links and the like). Character references
// are decoded in text only.
//
// Any input is accepted, however malformed; nothing fails. The input is
// borrowed for the duration of the call only.
#ifndef VORNIK_SRC_HTML_HTML_TO_TEXT_H_
#define VORNIK_SRC_HTML_HTML_TO_TEXT_H_

#include <string>
#include <string_view>

namespace vornik {

// The page text of a document: the content of its only <article> when that
// has more than 200 bytes, else of its only <main> by the same rule, else of
// the whole document, converted. Lines are separated by "\n", words by single
// spaces; there is no blank line and no white space at either end.
std::string html_to_text(std::string_view html);

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_HTML_TO_TEXT_H_
