// Character references: never longer than the input, valid UTF-8 kept
// valid, text without "&" copied unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text/utf8.h"
#include "fuzz/fuzz_check.h"
#include "src/xml/entities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string decoded = vornik::decode_entities(text);
  // Every reference is at least as long as what it writes.
  FUZZ_CHECK(decoded.size() <= text.size());
  if (text.find('&') == std::string_view::npos) FUZZ_CHECK(decoded == text);
  if (vornik::is_valid_utf8(text)) FUZZ_CHECK(vornik::is_valid_utf8(decoded));
  std::string appended = "x";
  vornik::append_decoded_entities(appended, text);
  FUZZ_CHECK(appended == "x" + decoded);
  return 0;
}
