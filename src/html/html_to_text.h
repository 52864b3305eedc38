// HTML to plain text, in one forward scan without a document tree.
//
// The text keeps a page's words in reading order, one line per block
// (paragraphs, list items, table rows, headings, divisions, line breaks),
// and drops scripts, styles, navigation, headers, footers and elements
// marked as wiki furniture (tables of contents, edit links, category links
// and the like). Character references are decoded in text only.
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

// The converter proper, on the whole of its input.
std::string convert_html(std::string_view html);

// Each line's words joined by single spaces, at most one blank line in a
// row, no white space at either end. Idempotent.
std::string tidy_text(std::string_view text);

// A text run with every run of white space replaced by one space (so a run
// of only white space becomes " ", and an empty run stays empty).
std::string collapse_whitespace(std::string_view run);

// Ends the current line of out: drops trailing U+0020 spaces, then appends
// "\n" unless out is empty or already ends with one.
void end_line(std::string& out);

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_HTML_TO_TEXT_H_
