// The versions of what the transfer is built with, for "--version": libcurl
// and OpenSSL as they run (the shared libraries loaded, which may be newer
// than the ones built against), and the built-in root certificates.
#ifndef VORNIK_SRC_HTTP_LIBRARY_VERSIONS_H_
#define VORNIK_SRC_HTTP_LIBRARY_VERSIONS_H_

#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// The version of the Debian package the built-in roots were taken from
// (ca-certificates, whose version is the date of the Mozilla set, such as
// "20230311+deb12u1"), as read when the build was configured; "unknown"
// when it could not be read.
std::string_view builtin_roots_version();

// "libcurl 7.88.1", "OpenSSL 3.0.11 19 Sep 2023" and "built-in roots:
// ca-certificates 20230311+deb12u1". Sets the transfer library up first, as
// every use of it must. Cannot fail.
std::vector<std::string> library_version_lines();

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_LIBRARY_VERSIONS_H_
