/*
 * Collects what a callback writes to a stdio stream into a string.
 */
#include "tests/support/output_capture.h"

#include <cstdlib>

namespace vornik::test {

std::string captured_output(const std::function<void(std::FILE*)>& write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) std::abort();
  write(out);
  // Closing flushes the stream and settles `buffer` and `size`, so it must come before they are
  // read.
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

}  // namespace vornik::test
