// Feeds arbitrary bytes to the JSON reader. A refusal must be a positioned
// failure text with one of the reader's descriptions; an accepted document,
// written back compactly, must read back to an equal value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "tests/support/json_equality.h"
#include "tests/support/json_failure_descriptions.h"

namespace {

bool is_known_description(std::string_view d) {
  return vornik::test::is_json_failure_description(d);
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vornik::Result<vornik::JsonValue> read = vornik::parse_json(text);
  if (!read.ok()) {
    const std::string& error = read.error();
    std::size_t at = error.rfind(" at line ");
    if (at == std::string::npos || error.find(" column ", at) == std::string::npos ||
        !is_known_description(std::string_view(error).substr(0, at))) {
      fail("unexpected failure text", error);
    }
    return 0;
  }
  std::string written = vornik::to_json_text(*read);
  vornik::Result<vornik::JsonValue> again = vornik::parse_json(written);
  if (!again.ok()) fail("written text does not read back", again.error());
  if (!(*again == *read)) fail("read back to another value", written);
  return 0;
}
