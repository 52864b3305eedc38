// Feeds arbitrary bytes to escape_for_print: the result must be
// valid UTF-8 without a single control character (so it prints as one
// line), and escaping it again must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text/printable.h"
#include "base/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string escaped = vornik::escape_for_print(text);
  for (char c : escaped) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      std::fprintf(stderr, "control byte %02x left in the result\n", b);
      std::abort();
    }
  }
  if (!vornik::is_valid_utf8(escaped) || vornik::escape_for_print(escaped) != escaped) {
    std::fprintf(stderr, "result not UTF-8 or not stable\n");
    std::abort();
  }
  return 0;
}
