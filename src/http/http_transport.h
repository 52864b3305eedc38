// The transfer layer under HttpClient: one libcurl easy handle, reused for
// every request of a run so that connections are kept open between requests.
// It sends GETs, follows redirects itself and turns every way a transfer can
// fail into the transfer failure text that get_json puts after the address.
#ifndef VORNIK_SRC_HTTP_HTTP_TRANSPORT_H_
#define VORNIK_SRC_HTTP_HTTP_TRANSPORT_H_

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/result.h"
#include "src/http/proxy_settings.h"

namespace vornik {

// Largest answer head (status line, headers and the blank line) accepted.
inline constexpr std::size_t MAX_HEAD_BYTES = 65536;

// An answer with a status, whatever the status.
struct TransportAnswer {
  int status = 0;
  std::string body;  // at most MAX_BODY_BYTES bytes, not yet checked
};

struct RequestHeaders {
  std::string user_agent;
  std::string accept;
  // Sent on the first request only, never on a redirected one.
  std::optional<std::string> authorization;
};

class HttpTransport {
 public:
  // root_certificates: PEM text of the only trusted authorities; copied.
  // Setting up libcurl cannot fail short of memory exhaustion, in which case
  // every request fails with an "other: " text.
  HttpTransport(std::string_view root_certificates, ProxySettings proxy);
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // GETs `address`, following at most MAX_REDIRECTS redirects, all of it
  // before `deadline`. Fails with a transfer failure text (without the
  // address): the address or a header value unusable, name resolution,
  // connection, TLS, time limit, redirects, an answer head over
  // MAX_HEAD_BYTES, a body over MAX_BODY_BYTES, a broken answer, or an
  // address too long for libcurl to send ("http: the address is too long
  // (N bytes)"). Nothing is sent when a header value or the address is
  // unusable. The transport stays usable after any failure.
  Result<TransportAnswer> get(std::string_view address,
                              const RequestHeaders& headers,
                              std::chrono::steady_clock::time_point deadline);

  // Connections opened so far (for measuring keep-alive).
  long connections_opened() const { return connections_opened_; }

 private:
  struct Hop;
  Result<TransportAnswer> perform_hop(const std::string& url,
                                      const RequestHeaders& headers,
                                      bool first_hop,
                                      std::chrono::steady_clock::time_point deadline,
                                      std::optional<std::string>* redirect_to);

  void* curl_ = nullptr;  // CURL*, kept out of this header
  ProxySettings proxy_;
  long connections_opened_ = 0;
};

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_HTTP_TRANSPORT_H_
