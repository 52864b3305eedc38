// Tag scanning and element search. The input's first line is the wanted
// element name, the rest the markup. Tags must lie inside the text and move
// forward; element contents must be slices of the text, in document order
// and not overlapping; the quick test must agree when elements are found.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/xml/markup.h"

namespace {

bool is_slice_of(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

void check_tags(std::string_view text) {
  std::size_t offset = 0;
  while (auto tag = vornik::next_tag(text, offset)) {
    FUZZ_CHECK(tag->start >= offset);
    FUZZ_CHECK(tag->end > tag->start && tag->end <= text.size());
    FUZZ_CHECK(text[tag->start] == '<');
    FUZZ_CHECK(is_slice_of(tag->name, text.substr(tag->start, tag->end - tag->start)));
    offset = tag->end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string_view wanted =
      newline == std::string_view::npos ? "article" : input.substr(0, newline);
  std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
  check_tags(text);
  const char* previous_end = text.data();
  auto found = vornik::find_elements(text, wanted);
  // The quick test may say yes wrongly, never no wrongly.
  if (!found.empty()) FUZZ_CHECK(vornik::may_contain_element(text, wanted));
  for (std::string_view content : found) {
    FUZZ_CHECK(is_slice_of(content, text));
    FUZZ_CHECK(content.data() >= previous_end);
    previous_end = content.data() + content.size();
  }
  return 0;
}
