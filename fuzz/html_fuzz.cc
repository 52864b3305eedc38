// HTML to text: page text has no blank line, no white space at either end
// of the text or of a line, keeps valid UTF-8 valid, and tidy_text is
// idempotent. The in-place skip of dropped elements agrees with a search in
// a lower-cased copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text/ascii.h"
#include "base/text/utf8.h"
#include "fuzz/fuzz_check.h"
#include "src/html/html_to_text.h"
#include "src/html/skip.h"
#include "src/html/text_runs.h"

namespace {

void check_page_text(std::string_view text) {
  FUZZ_CHECK(vornik::trim_white_space(text) == text);
  std::size_t pos = 0;
  while (pos <= text.size() && !text.empty()) {
    std::size_t newline = text.find('\n', pos);
    std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(pos, end - pos);
    FUZZ_CHECK(!line.empty());
    FUZZ_CHECK(vornik::trim_white_space(line) == line);
    pos = end + 1;
  }
}

// The skip of a dropped element the plain way: search a lower-cased copy.
std::size_t skip_in_lower_case_copy(std::string_view html, std::string_view name) {
  std::string lower = vornik::ascii_lower(html);
  std::size_t open = lower.find("</" + std::string(name));
  if (open == std::string::npos) return html.size();
  std::size_t gt = lower.find('>', open + 2);
  return gt == std::string::npos ? html.size() : gt + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  std::string text = vornik::html_to_text(html);
  check_page_text(text);
  FUZZ_CHECK(vornik::tidy_text(text) == text);
  if (vornik::is_valid_utf8(html)) FUZZ_CHECK(vornik::is_valid_utf8(text));
  // Searching in place ignoring ASCII case finds what a search in a
  // lower-cased copy finds.
  for (std::string_view name : {"script", "nav"}) {
    FUZZ_CHECK(vornik::skip_dropped_element(html, 0, name) == skip_in_lower_case_copy(html, name));
  }
  std::string tidied = vornik::tidy_text(html);
  FUZZ_CHECK(vornik::tidy_text(tidied) == tidied);
  return 0;
}
