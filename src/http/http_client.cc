#include "src/http/http_client.h"

#include <thread>

#include "protocol/text/control_escape.h"
#include "src/http/credentials.h"
#include "src/http/http_transport.h"
#include "src/http/json_reader.h"
#include "src/http/redaction.h"
#include "src/http/root_certificates.h"
#include "protocol/text/utf8.h"

namespace vornik {

std::string shown_address(const HttpClient& client, std::string_view address) {
  std::string_view before_query = address.substr(0, address.find('?'));
  return escape_control_characters(
      redact_secrets(before_query, client.secret_forms()));
}

namespace {

using Clock = std::chrono::steady_clock;

Failure request_failure(const HttpClient& client, std::string_view address,
                        std::string_view text) {
  return Failure{shown_address(client, address) + ": " + std::string(text)};
}

// The excerpt of an error answer: the credential redacted in the raw body
// first (cutting first could leave the start of a token that straddles the
// cut), then trimmed, cut to ERROR_BODY_CHARS characters and escaped, so
// that it stays on one line.
Failure status_failure(const HttpClient& client, std::string_view address,
                       int status, std::string_view body) {
  std::string redacted = redact_secrets(body, client.secret_forms());
  std::string_view excerpt =
      first_characters(trim_white_space(redacted), ERROR_BODY_CHARS);
  return Failure{shown_address(client, address) + ": " +
                 std::to_string(status) + " " +
                 escape_control_characters(excerpt)};
}

// Everything after the pacing wait: the request and the reading of its answer.
Result<JsonValue> fetch_json(HttpClient& client, std::string_view address) {
  Clock::time_point deadline = Clock::now() + client.timings().time_limit;
  Result<TransportAnswer> answer = client.transport().get(address, deadline);
  if (!answer.ok()) return request_failure(client, address, answer.error());
  const std::string& body = answer->body;
  if (!is_valid_utf8(body)) {
    return request_failure(client, address,
                           "io: stream did not contain valid UTF-8");
  }
  if (answer->status < 200 || answer->status > 299) {
    return status_failure(client, address, answer->status, body);
  }
  Result<JsonValue> json = parse_json(body);
  if (json.ok()) return json;
  if (trim_white_space_start(body).starts_with('<')) {
    return Failure{shown_address(client, address) +
                   " answered with a page rather than JSON — is the token "
                   "right?"};
  }
  return request_failure(client, address, json.error());
}

}  // namespace

HttpClient::HttpClient(HttpClientConfig config)
    : next_request_at(Clock::now()),
      authorization_(authorization_for_token(config.token)),
      secret_forms_(vornik::secret_forms(config.token)),
      timings_(config.timings),
      transport_(std::make_unique<HttpTransport>(
          config.root_certificates, std::move(config.proxy),
          RequestHeaders{user_agent_for_setting(config.user_agent),
                         "application/json", authorization_})) {}

HttpClient::~HttpClient() = default;

HttpClient build_http_client(const std::optional<std::string>& token,
                             const std::optional<std::string>& user_agent,
                             ProxySettings proxy) {
  return HttpClient(HttpClientConfig{token, user_agent,
                                     builtin_root_certificates(),
                                     std::move(proxy), ClientTimings{}});
}

Result<JsonValue> get_json(HttpClient& client, std::string_view address) {
  std::this_thread::sleep_until(client.next_request_at);
  Result<JsonValue> result = fetch_json(client, address);
  client.next_request_at = Clock::now() + client.timings().request_gap;
  return result;
}

std::string encode_query_value(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    unsigned char b = static_cast<unsigned char>(c);
    bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                      (b >= '0' && b <= '9') || b == '-' || b == '.' ||
                      b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace vornik
