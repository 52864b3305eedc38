#include "src/http/curl_global.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <stdlib.h>

namespace vornik {

void ensure_curl_initialised() {
  static const bool initialised = [] {
    // libcurl opens the key log file inside curl_global_init.
    ::unsetenv("SSLKEYLOGFILE");
    // Whoever initialises OpenSSL first decides whether the configuration
    // file is read; libcurl's own later request to load it then does
    // nothing.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)initialised;
}

}  // namespace vornik
