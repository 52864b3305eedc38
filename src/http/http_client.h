// The one HTTP client of a run, and the JSON GET every reader uses.
//
// Transport: libcurl, one easy handle reused for every request (keep-alive),
// HTTP/1.1 only. Redirects are followed here, not by libcurl, so that neither
// Authorization nor Cookie ever goes out on a redirected request. TLS trusts
// only the root certificates of the configuration; the program passes the
// built-in set with the certificates of `ca_file` after it, tests may pass a
// test CA. The client never reads the
// environment: the program chooses the proxy once, in its set-up, and hands
// it over in the configuration.
#ifndef VORNIK_SRC_HTTP_HTTP_CLIENT_H_
#define VORNIK_SRC_HTTP_HTTP_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/json/json_value.h"
#include "protocol/result.h"
#include "src/http/proxy_settings.h"

namespace vornik {

// The whole of one request, redirects included.
inline constexpr std::chrono::milliseconds REQUEST_TIME_LIMIT{60000};
// The pause from the end of one request to the start of the next, so that a
// run never hammers a wiki.
inline constexpr std::chrono::milliseconds REQUEST_GAP{200};
// How much of an error answer a failure text quotes.
inline constexpr std::size_t ERROR_BODY_CHARS = 200;

// Timing of a client. The program always uses the defaults; tests and
// benchmarks shorten them through the configuration (never through a
// setting).
struct ClientTimings {
  std::chrono::milliseconds request_gap = REQUEST_GAP;
  std::chrono::milliseconds time_limit = REQUEST_TIME_LIMIT;
  // The machine's own clock, against which a reader checks the clock a wiki
  // tells before trusting it; tests set the machine's time of their fakes.
  std::function<std::chrono::system_clock::time_point()> machine_clock =
      &std::chrono::system_clock::now;
};

// Everything a client is set up from. A plain value: the program builds it
// once, from its settings and the proxy its set-up read from the environment
// (build_http_client); tests and benchmarks build their own.
struct HttpClientConfig {
  // The token setting; absent or empty for none. The client derives the
  // Authorization value from it (credentials.h) and the forms failure texts
  // never show (credentials.h).
  std::optional<std::string> token;
  // The user-agent setting; DEFAULT_USER_AGENT (credentials.h) when absent
  // or blank.
  std::optional<std::string> user_agent;
  // PEM text of the only trusted root authorities ("" trusts none).
  // Borrowed until the constructor returns; the client keeps its own copy.
  std::string_view root_certificates;
  // Direct connections unless set.
  ProxySettings proxy;
  ClientTimings timings;
};

class HttpTransport;  // libcurl state; defined in src/http/http_transport.h

class HttpClient {
 public:
  // Builds the request headers once, since they never change during a run.
  // Cannot fail short of memory exhaustion: a token or user agent unfit for
  // a header, or a transfer library that failed to start, makes every
  // request fail instead, before anything is sent.
  explicit HttpClient(HttpClientConfig config);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // "Bearer {token}" or "Basic {base64}", absent without a (non-empty) token.
  const std::optional<std::string>& authorization() const { return authorization_; }
  // The forms of the token and of the proxy's login that failure texts
  // never show (credentials.h).
  const std::vector<std::string>& secret_forms() const { return secret_forms_; }
  const ClientTimings& timings() const { return timings_; }
  // The machine's clock now (ClientTimings::machine_clock).
  std::chrono::system_clock::time_point machine_time() const { return timings_.machine_clock(); }

  // The pacing of requests: no request starts before next_request_at(),
  // REQUEST_GAP (the configured gap) after the previous one ended.
  std::chrono::steady_clock::time_point next_request_at() const { return next_request_at_; }
  // Sleeps until the next request may start.
  void wait_for_turn() const;
  // Starts the gap after a request that has just ended, failed or not.
  void end_turn();

  // Owned by the client; valid as long as it lives.
  HttpTransport& transport() { return *transport_; }

 private:
  std::chrono::steady_clock::time_point next_request_at_;
  std::optional<std::string> authorization_;
  std::vector<std::string> secret_forms_;
  ClientTimings timings_;
  std::unique_ptr<HttpTransport> transport_;
};

// What the client of a run is made from: the run file's settings, as the
// program read and checked them, and the proxy it chose
// (proxy_from_environment, read once in its set-up).
struct ClientSettings {
  std::optional<std::string> token{};
  std::optional<std::string> user_agent{};
  // PEM text of the certificates of `ca_file`, trusted besides the built-in
  // roots; "" for none.
  std::string extra_certificates{};
  ProxySettings proxy{};
};

// The client of a run: the built-in root certificates (and the extra ones
// after them), default timings. Cannot fail; borrows `settings` for the
// call only.
HttpClient build_http_client(const ClientSettings& settings);

// A JSON answer, where the request's redirects led when it was redirected
// (no credential went there), and the answer's Date header as sent.
struct JsonAnswer {
  JsonValue json;
  std::optional<std::string> redirected_to;
  std::optional<std::string> date_header;
};

// GET `address` (its query already encoded) and read the answer as JSON.
// Waits for the client's turn first and ends it afterwards, also after a
// failure. Failure texts name the address cut before its first "?"; they
// never show the token (see credentials.h), and what they quote from the
// address or an error answer has its control characters escaped, so each
// is one line. Where the status or a web page alone would mislead, they add
// what to do (remedies.h): a 401 or 403 after a redirect, a 404 of the API
// address, a page instead of JSON. A client with a credential takes no answer
// that came after a redirect, whatever its status: the credential stayed
// behind, and an anonymous answer may leave out what only the credential may
// read (the failure names the `url` to write).
// Both arguments are borrowed for the call only.
Result<JsonAnswer> get_json_answer(HttpClient& client, std::string_view address);

// get_json_answer's JSON alone.
Result<JsonValue> get_json(HttpClient& client, std::string_view address);

// get_json_answer, then "{address before ?}: the wiki's answer is not a JSON
// object" for any other JSON value: every answer a reader takes apart is an
// object, and a list or a bare value would read as one without pages.
// Failures: those of get_json_answer, and that text.
Result<JsonAnswer> get_json_object(HttpClient& client, std::string_view address);

// The address as failure texts show it: cut before the query, so that
// continuation tokens, search text and ids never appear in a message, with
// the client's credential redacted and control characters escaped (it may
// come from an answer, as a next link does).
std::string shown_address(const HttpClient& client, std::string_view address);

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (upper-case hex).
std::string encode_query_value(std::string_view value);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_HTTP_CLIENT_H_
