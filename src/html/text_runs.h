// Appending white-space-normalised text to an output buffer, for the
// converter's hot loop (no temporary string per text run).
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

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_TEXT_RUNS_H_
