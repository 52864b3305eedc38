/*
 * Puts the version lines together from two kinds of source: libcurl and OpenSSL are asked while
 * the program runs, whereas the roots version is a macro fixed by the build, which stops if it is
 * undefined.
 */
#include "src/http/library_versions.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include "src/http/curl_global.h"

#ifndef VORNIK_ROOTS_VERSION
#error "the build defines VORNIK_ROOTS_VERSION from the ca-certificates package"
#endif

namespace vornik {

std::string_view builtin_roots_version() { return VORNIK_ROOTS_VERSION; }

std::vector<std::string> library_version_lines() {
  ensure_curl_initialised();
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  return {std::string("libcurl ") + curl->version, OpenSSL_version(OPENSSL_VERSION),
          "built-in roots: ca-certificates " + std::string(builtin_roots_version())};
}

}  // namespace vornik
