// The one HTTP client of a run, and the JSON GET every reader uses.
//
// Transport: libcurl, one easy handle reused for every request (keep-alive),
// HTTP/1.1 only. Redirects are followed here, not by libcurl, so that neither
// Authorization nor Cookie ever goes out on a redirected request. TLS trusts
// only the root certificates handed to the constructor; the program passes the
// built-in set, tests may pass a test CA. The proxy comes from the environment,
// read once at construction.
#ifndef VORNIK_SRC_HTTP_HTTP_CLIENT_H_
#define VORNIK_SRC_HTTP_HTTP_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/json_value.h"
#include "protocol/result.h"

namespace vornik {

inline constexpr std::string_view DEFAULT_USER_AGENT = "Tarvik";
inline constexpr std::chrono::milliseconds REQUEST_TIME_LIMIT{60000};
inline constexpr int MAX_REDIRECTS = 5;
inline constexpr std::chrono::milliseconds REQUEST_GAP{200};
inline constexpr std::size_t MAX_BODY_BYTES = 8388608;
inline constexpr std::size_t ERROR_BODY_CHARS = 200;

// Timing of a client. The program always uses the defaults; tests and
// benchmarks shorten them through the constructor (never through a setting).
struct ClientTimings {
  std::chrono::milliseconds request_gap = REQUEST_GAP;
  std::chrono::milliseconds time_limit = REQUEST_TIME_LIMIT;
};

class HttpTransport;  // libcurl state; defined in src/http/http_transport.h

class HttpClient {
 public:
  // root_certificates: PEM text of the trusted root authorities.
  HttpClient(const std::optional<std::string>& token,
             const std::optional<std::string>& user_agent,
             std::string_view root_certificates, ClientTimings timings = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // "Bearer {token}" or "Basic {base64}", absent without a (non-empty) token.
  const std::optional<std::string>& authorization() const {
    return authorization_;
  }
  const std::string& user_agent() const { return user_agent_; }
  // The forms of the token that failure texts never show (redaction.h).
  const std::vector<std::string>& secret_forms() const { return secret_forms_; }
  const ClientTimings& timings() const { return timings_; }

  // No request starts before this; get_json moves it on after each request.
  std::chrono::steady_clock::time_point next_request_at;

  HttpTransport& transport() { return *transport_; }

 private:
  std::optional<std::string> authorization_;
  std::vector<std::string> secret_forms_;
  std::string user_agent_;
  ClientTimings timings_;
  std::unique_ptr<HttpTransport> transport_;
};

// The client of a run: built-in root certificates, default timings.
// Cannot fail.
HttpClient build_http_client(const std::optional<std::string>& token,
                             const std::optional<std::string>& user_agent);

// GET `address` (its query already encoded) and read the answer as JSON.
// Waits for next_request_at first and advances it afterwards, also after a
// failure. Failure texts name the address cut before its first "?"; they
// never show the token (see redaction.h), and what they quote from the
// address or an error answer has its control characters escaped, so each
// is one line.
Result<JsonValue> get_json(HttpClient& client, std::string_view address);

// The address as failure texts show it: cut before the query, so that
// continuation tokens, search text and ids never appear in a message, with
// the client's credential redacted and control characters escaped (it may
// come from an answer, as a next link does).
std::string shown_address(const HttpClient& client, std::string_view address);

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (upper-case hex).
std::string encode_query_value(std::string_view value);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_HTTP_CLIENT_H_
