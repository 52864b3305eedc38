// Process-wide set-up of libcurl and the TLS library under it, done once
// before the first use of either.
#ifndef VORNIK_SRC_HTTP_CURL_GLOBAL_H_
#define VORNIK_SRC_HTTP_CURL_GLOBAL_H_

namespace vornik {

// Sets libcurl up on its first call; later calls do nothing. Before that it
// takes the environment's say over TLS away: SSLKEYLOGFILE is removed from
// the environment (libcurl would write every TLS session secret to that file
// while it sets itself up), and OpenSSL is started without its configuration
// file (OPENSSL_CONF or the system's openssl.cnf could change protocol
// versions, ciphers or providers). Must run before any other code of the
// process starts libcurl or OpenSSL; every libcurl use of the program goes
// through here. Cannot fail: should libcurl fail to start, creating a handle
// fails later and is reported there.
void ensure_curl_initialised();

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CURL_GLOBAL_H_
