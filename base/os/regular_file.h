// Reading a small file whole, when it is a regular file: the run file, and
// the certificate file a run file may name. Anything else a path can lead to
// (a directory, a FIFO, a device, a socket) is refused at once, without
// waiting or reading.
#ifndef VORNIK_BASE_OS_REGULAR_FILE_H_
#define VORNIK_BASE_OS_REGULAR_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornik {

// The bytes of the file at `path` (symbolic links followed). Fails, without
// naming the path: with the system's description when the file cannot be
// opened or read (it is missing, or a directory); when it is not a regular
// file; or when it holds more than `max_bytes` (also when it grows while it
// is read), a failure that names the limit and `what`, the kind of file
// (such as a run file).
Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes,
                                      std::string_view what);

}  // namespace vornik

#endif  // VORNIK_BASE_OS_REGULAR_FILE_H_
