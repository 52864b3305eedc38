// Output capture for tests of code that writes to a FILE*: the stream lives
// in memory for one call and is gone when the text is returned.
#ifndef VORNIK_TESTS_SUPPORT_OUTPUT_CAPTURE_H_
#define VORNIK_TESTS_SUPPORT_OUTPUT_CAPTURE_H_

#include <cstdio>
#include <functional>
#include <string>

namespace vornik::test {

// Calls `write` with a stream held in memory and returns all it wrote. The
// stream is only valid during the call; `write` must not keep it.
std::string captured_output(const std::function<void(std::FILE*)>& write);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_OUTPUT_CAPTURE_H_
