/*
 * Normalises white space in one forward scan, taking the byte length of each white-space character
 * from white_space_length_at, where 0 means none. The work rests on append_collapsed: append_words
 * trims its input first, and tidy_text does that line by line.
 */
#include "src/html/text_runs.h"

#include "base/text/utf8.h"

namespace vornik {

void append_collapsed(std::string& out, std::string_view run) {
  std::size_t i = 0;
  const std::size_t n = run.size();
  while (i < n) {
    std::size_t word_start = i;
    std::size_t space = 0;
    while (i < n && (space = white_space_length_at(run, i)) == 0) ++i;
    out.append(run.data() + word_start, i - word_start);
    if (i == n) break;
    out += ' ';
    i += space;
    while (i < n && (space = white_space_length_at(run, i)) > 0) i += space;
  }
}

void append_words(std::string& out, std::string_view run) {
  append_collapsed(out, trim_white_space(run));
}

std::string collapse_whitespace(std::string_view run) {
  std::string out;
  out.reserve(run.size());
  append_collapsed(out, run);
  return out;
}

void end_line(std::string& out) {
  // The search stops at a line feed, so "a\n  " becomes "a\n" and gets no second one; an out of
  // only spaces is emptied.
  std::size_t keep = out.find_last_not_of(' ');
  out.resize(keep == std::string::npos ? 0 : keep + 1);
  if (!out.empty() && out.back() != '\n') out += '\n';
}

std::string tidy_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  std::size_t empty_lines = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t newline = text.find('\n', pos);
    std::size_t line_end = newline == std::string_view::npos ? text.size() : newline;
    std::size_t before = out.size();
    append_words(out, text.substr(pos, line_end - pos));
    // An unchanged size means a line without words. Only the first of a series writes a line feed,
    // so "a\n\n\nb" gives "a\n\nb\n" before the final trim.
    if (out.size() > before) {
      out += '\n';
      empty_lines = 0;
    } else if (++empty_lines == 1) {
      out += '\n';
    }
    pos = line_end + 1;
  }
  std::string_view trimmed = trim_white_space(out);
  // Both numbers are taken before out changes, since trimmed points into it.
  std::size_t lead = static_cast<std::size_t>(trimmed.data() - out.data());
  std::size_t length = trimmed.size();
  out.erase(0, lead);
  out.resize(length);
  return out;
}

}  // namespace vornik
