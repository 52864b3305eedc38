#include "base/os/os_error.h"

#include <string.h>

namespace vornik {

FailureText describe_os_error(int errnum) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be the buffer.
  const char* text = strerror_r(errnum, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace vornik
