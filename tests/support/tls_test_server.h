// A TLS server on 127.0.0.1 for tests, built on OpenSSL: it answers every
// request on every connection with one JSON body, keeps connections open,
// counts connections and requests, and remembers the host name a client
// sent for name-based virtual hosting (SNI). Also makes the certificates it
// needs with the openssl command: nothing here is checked in.
#ifndef VORNIK_TESTS_SUPPORT_TLS_TEST_SERVER_H_
#define VORNIK_TESTS_SUPPORT_TLS_TEST_SERVER_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/loopback_listener.h"

namespace vornik::test {

// Files under `dir`: a test certificate authority, a server certificate it
// signed for the name "localhost" only (no address), and a self-signed
// certificate for "localhost" and 127.0.0.1.
struct TestCertificates {
  std::string ca_pem;  // the authority's certificate, as PEM text
  std::string signed_certificate;
  std::string signed_key;
  std::string self_signed_certificate;
  std::string self_signed_key;
};

// Runs the openssl command into `dir` (created if missing). Returns nullopt
// with a reason in *why when the command is missing or fails.
std::optional<TestCertificates> make_test_certificates(const std::string& dir, std::string* why);

class TlsTestServer {
 public:
  // Paths of a PEM certificate and its private key. Ignores SIGPIPE for the
  // whole process (OpenSSL writes without MSG_NOSIGNAL). Throws when they cannot
  // be loaded or no port can be had: a test setup failure.
  TlsTestServer(const std::string& certificate, const std::string& key, std::string json_body);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  int port() const { return listener_.port(); }
  // "https://{host}:PORT"
  std::string base_url(const std::string& host = "localhost") const;
  int connection_count() const { return listener_.connection_count(); }
  int request_count() const { return requests_.load(); }
  // The SNI name of the latest handshake that sent one, or "".
  std::string last_server_name() const;

 private:
  struct ContextFree {
    void operator()(void* context) const;  // SSL_CTX_free
  };
  using Context = std::unique_ptr<void, ContextFree>;  // an SSL_CTX
  static Context load_context(const std::string& certificate, const std::string& key);
  void serve(int fd);

  Context context_;
  std::string body_;
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::string server_name_;
  // Last, so that it stops (and joins its threads) before the rest goes.
  LoopbackListener listener_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_TLS_TEST_SERVER_H_
