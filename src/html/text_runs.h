// White-space normalisation of the converter's text: appending runs to an
// output buffer in the hot loop (no temporary string per text run), ending
// lines, and tidying the finished text. Module-internal. Nothing here fails;
// the arguments are borrowed for the duration of the call only.
#ifndef VORNIK_SRC_HTML_TEXT_RUNS_H_
#define VORNIK_SRC_HTML_TEXT_RUNS_H_

#include <string>
#include <string_view>

namespace vornik {

// Appends run with every maximal run of white space replaced by one space.
void append_collapsed(std::string& out, std::string_view run);

// Appends the words of run joined by single spaces (nothing for a run
// without words).
void append_words(std::string& out, std::string_view run);

// A text run with every run of white space replaced by one space (so a run
// of only white space becomes " ", and an empty run stays empty).
std::string collapse_whitespace(std::string_view run);

// Ends the current line of out: drops trailing U+0020 spaces, then appends
// "\n" unless out is empty or already ends with one.
void end_line(std::string& out);

// Each line's words joined by single spaces, at most one blank line in a
// row, no white space at either end. Idempotent.
std::string tidy_text(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_TEXT_RUNS_H_
