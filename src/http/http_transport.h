// The transfer layer under HttpClient: one libcurl easy handle, reused for
// every request of a run so that connections are kept open between requests.
// It sends GETs, follows redirects itself and turns every way a transfer can
// fail into a description of the transfer failure (without the address),
// which get_json hands up as a RequestFailure's description.
#ifndef VORNIK_SRC_HTTP_HTTP_TRANSPORT_H_
#define VORNIK_SRC_HTTP_HTTP_TRANSPORT_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "src/http/proxy_settings.h"

struct curl_slist;  // libcurl's header list

namespace vornik {

// Redirects followed for one request before it fails.
inline constexpr int MAX_REDIRECTS = 5;

// Largest answer body accepted.
inline constexpr std::size_t MAX_BODY_BYTES = 8388608;

// Largest answer head (status line, headers and the blank line) accepted.
inline constexpr std::size_t MAX_HEAD_BYTES = 65536;

// What kind of transfer failure a failed get() was.
enum class TransferFailureCause {
  // Nothing accepted the connection (refused, or unreachable).
  refused,
  // The time limit passed before the answer was whole.
  time_limit,
  // Any other.
  other,
};

// An answer with a status, whatever the status.
struct TransportAnswer {
  int status = 0;
  std::string body;  // at most MAX_BODY_BYTES bytes, not yet checked
  // The address of the request that brought the answer, when redirects led
  // there: no credential went with it.
  std::optional<std::string> redirected_to;
  // The answer's Date header as sent (e.g. "Tue, 15 Nov 1994 08:12:31 GMT"),
  // when it has one: the wiki's clock.
  std::optional<std::string> date_header;
  // The answer's Retry-After header as sent, when it has one: when the wiki
  // asks to be asked again.
  std::optional<std::string> retry_after_header{};
  // The Location header of each redirect followed, as the wiki sent it
  // (redirected_to is the address libcurl resolved from the last one, and
  // may hold a part of what the wiki wrote there).
  std::vector<std::string> locations{};
};

// An address as libcurl should fetch it, its host (an IPv6 address in
// brackets) for the proxy decision, and "host:port" (the scheme's port when
// the address names none) for the text of a refused connection.
struct CheckedUrl {
  std::string url;
  std::string host;
  std::string host_port;
};

// The header values every request of a transport carries.
struct RequestHeaders {
  std::string user_agent;
  std::string accept;
  // Sent on the first request only, never on a redirected one.
  std::optional<std::string> authorization;
};

class HttpTransport {
 public:
  // root_certificates: PEM text of the only trusted authorities; copied.
  // The headers are checked and built into libcurl's form here, once, since
  // they never change. Cannot fail short of memory exhaustion: a header value
  // unfit for sending, or a libcurl that failed to start, makes every request
  // fail instead.
  HttpTransport(std::string_view root_certificates, ProxySettings proxy,
                const RequestHeaders& headers);
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // GETs `address`, following at most MAX_REDIRECTS redirects, all of it
  // before `deadline`; each request goes through the proxy unless its host
  // is exempt (goes_through_proxy). Fails with a description of the
  // transfer failure (without the address): the address or a header value
  // unusable, name resolution, connection, TLS, time limit, redirects, an
  // answer head over MAX_HEAD_BYTES, a body over MAX_BODY_BYTES, a broken
  // answer, or an address (or headers) too long for libcurl to send, with
  // its length. A failure of a request the proxy carried names the proxy.
  // Nothing is sent when a header value or the address is unusable. The
  // transport stays usable after any failure. `address` is borrowed for the
  // call only. Every request asks for gzip; the body limit counts the
  // decoded bytes, and a body that does not decode fails.
  //
  // The time limit fails as "no answer within {limit}" when no answer head
  // came, "the answer did not end within {limit}" when one did; a refused
  // connection names the host and port nothing answers at. A signal that
  // asks the run to end (base/os/run_stop.h) aborts the transfer within
  // about a second.
  Result<TransportAnswer> get(std::string_view address, std::chrono::milliseconds time_limit);

  // Whether the last failure of get() may pass by itself, so that the same
  // request asked again later may succeed: a connection refused, reset or
  // cut off, an empty reply, the time limit, a proxy whose tunnel its wiki
  // could not reach (502 to 504). A name that does not resolve, TLS, a
  // refused tunnel, redirects, the limits and an answer that does not decode
  // are lasting. Meaningless after a get() that succeeded.
  bool last_failure_may_pass() const { return last_failure_may_pass_; }

  // Whether the last failure of get() was a TLS request to a port that
  // answered without TLS (most likely one serving plain HTTP); its failure
  // then holds the TLS library's words alone, in brackets, and the proxy
  // that carried it. Meaningless after a get() that succeeded.
  bool last_failure_without_tls() const { return last_failure_without_tls_; }

  // What kind of transfer failure the last failure of get() was, for how
  // often a request is asked again before anything has answered.
  // Meaningless after a get() that succeeded.
  TransferFailureCause last_failure_cause() const { return last_failure_cause_; }

  // Whether any request of this transport has had an answer head (any
  // status): from then on the wiki, or something in front of it, is known
  // to answer at the address.
  bool has_answered() const { return has_answered_; }

  // Connections opened so far (for measuring keep-alive).
  long connections_opened() const { return connections_opened_; }

 private:
  // One request and its answer; a redirect is part of it.
  struct HopResult {
    TransportAnswer answer;
    // The checked address to go on to, for a redirect status only.
    std::optional<CheckedUrl> redirect_to;
    // The redirect's Location header as sent.
    std::string location{};
  };
  // Frees a libcurl header list (curl_slist_free_all).
  struct HeaderListDeleter {
    void operator()(curl_slist* list) const;
  };
  using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

  // One request of `target` before `deadline` (the request's `time_limit`
  // is for the failure's words); fails with a transfer failure's
  // description, also for a redirect that points nowhere usable.
  Result<HopResult> perform_hop(const CheckedUrl& target, bool first_hop,
                                std::chrono::steady_clock::time_point deadline,
                                std::chrono::milliseconds time_limit);

  void* curl_ = nullptr;  // CURL*, kept out of this header
  ProxySettings proxy_;
  bool headers_usable_ = false;
  // Null when building them ran out of memory.
  HeaderList first_hop_headers_;  // with Authorization, when there is one
  HeaderList later_hop_headers_;  // without
  // The bytes of all header values, to tell which part made a request too
  // long to send.
  std::size_t header_bytes_ = 0;
  long connections_opened_ = 0;
  bool last_failure_may_pass_ = false;
  bool last_failure_without_tls_ = false;
  TransferFailureCause last_failure_cause_ = TransferFailureCause::other;
  bool has_answered_ = false;
};

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_HTTP_TRANSPORT_H_
