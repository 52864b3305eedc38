#include "base/os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/os/os_error.h"

namespace vornik {
namespace {

// Closes the descriptor when the read ends, whichever way.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

Failure too_large_failure(std::string_view what, std::size_t max_bytes) {
  return Failure{"is larger than the limit for " + std::string(what) + ", " +
                 std::to_string(max_bytes) + " bytes"};
}

}  // namespace

// Opening does not wait (a FIFO without a writer would otherwise block the
// open forever); the kind of file is judged on what was opened, so nothing
// can be swapped in between.
Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes,
                                      std::string_view what) {
  OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return Failure{describe_os_error(errno)};
  struct stat info;
  if (::fstat(file.fd, &info) != 0) return Failure{describe_os_error(errno)};
  if (!S_ISREG(info.st_mode)) {
    return Failure{S_ISDIR(info.st_mode) ? describe_os_error(EISDIR) : "is not a regular file"};
  }
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    return too_large_failure(what, max_bytes);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{describe_os_error(errno)};
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
      return too_large_failure(what, max_bytes);
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace vornik
