#include "src/http/http_client.h"

#include <algorithm>

#include "base/json/json_reader.h"
#include "base/os/run_stop.h"
#include "base/text/printable.h"
#include "base/text/redaction.h"
#include "base/text/utf8.h"
#include "src/http/credentials.h"
#include "src/http/http_transport.h"
#include "src/http/root_certificates.h"

namespace vornik {

namespace {

using Clock = std::chrono::steady_clock;

RequestFailure request_failure(const WikiRequests& client, std::string_view address,
                               RequestFailureKind kind, std::string description = {}) {
  RequestFailure failure{kind, shown_address(client, address), std::move(description)};
  failure.credential_sent = client.authorization().has_value();
  return failure;
}

// Where redirects led, the credential redacted. When a wiki wrote the
// credential into a Location, libcurl's address made from it may hold only
// a part of it (a "#" ends the address, spaces come back as %20, dot
// segments are resolved), which no redaction finds whole: then nothing of
// the address is shown.
std::string shown_redirect(const WikiRequests& client, const TransportAnswer& answer) {
  for (const std::string& location : answer.locations) {
    if (redact_secrets(location, client.secret_forms()) != location) {
      return std::string(REDACTION_MARK);
    }
  }
  return redact_secrets(answer.redirected_to.value_or(""), client.secret_forms());
}

// The facts of an answer that came back, for a failure of it.
RequestFailure answer_failure(const WikiRequests& client, std::string_view address,
                              RequestFailureKind kind, const TransportAnswer& answer) {
  RequestFailure failure = request_failure(client, address, kind);
  failure.status = answer.status;
  if (answer.redirected_to) failure.redirected_to = shown_redirect(client, answer);
  return failure;
}

// An error status and what to quote of it. The excerpt: the answer, the
// credential redacted in the whole of it, in every decoding a reader may
// apply (redaction.h), then cut to ERROR_BODY_CHARS characters and escaped,
// so that it stays on one line. Cut first, the start of a credential that
// straddles the cut would stay.
RequestFailure status_failure(const WikiRequests& client, std::string_view address,
                              const TransportAnswer& answer) {
  RequestFailure failure =
      answer_failure(client, address, RequestFailureKind::error_status, answer);
  failure.body = redact_secrets(answer.body, client.secret_forms());
  failure.excerpt =
      escape_for_print(first_characters(trim_white_space(failure.body), ERROR_BODY_CHARS));
  return failure;
}

// One try of a request: its outcome as it would be without asking again,
// and what the answer asked.
struct Attempt {
  Result<JsonAnswer, RequestFailure> result;
  // Set when asking again may bring a better outcome.
  std::optional<Transient> transient;
  std::optional<std::string> retry_after_header;
  std::optional<std::string> date_header;
  // For a request that got no answer: how often it may be asked again
  // before anything has answered.
  TransferFailureCause cause = TransferFailureCause::other;
};

// A credential never goes out after a redirect, so an answer that came
// after one is not the answer a credentialed run asked for.
bool is_refused_redirect(const WikiRequests& client, const TransportAnswer& answer) {
  return answer.redirected_to && client.authorization();
}

// The kind of failure of a request that got no answer.
RequestFailureKind kind_of(const TransferFailure& failure) {
  if (failure.without_tls) return RequestFailureKind::without_tls;
  if (failure.unknown_authority) return RequestFailureKind::unknown_authority;
  return RequestFailureKind::transfer;
}

// A request that got no answer, asked again when its failure is transient.
Attempt transfer_attempt(const HttpClient& client, std::string_view address,
                         TransferFailure failed) {
  std::optional<Transient> transient;
  if (failed.transient) transient = Transient{failed.description};
  RequestFailure failure = request_failure(client, address, kind_of(failed), failed.description);
  failure.proxy_clause = std::move(failed.proxy_clause);
  return Attempt{std::move(failure), std::move(transient), std::nullopt, std::nullopt,
                 failed.cause};
}

// Everything after the pacing wait: the request and the reading of its answer.
// The reader's check sees every answer with an error status, and every 2xx
// answer that reads as JSON; a 2xx answer that does not is lasting.
Attempt fetch_json(HttpClient& client, std::string_view address) {
  Result<TransportAnswer, TransferFailure> answer =
      client.transport().get(address, client.timings().time_limit, client.take_body_storage());
  if (!answer.ok()) return transfer_attempt(client, address, std::move(answer).failure());
  Attempt attempt{read_json_answer(client, address, *answer), std::nullopt,
                  answer->retry_after_header, answer->date_header};
  bool error_status = answer->status < 200 || answer->status > 299;
  const TransientCheck& check = client.rules().transient;
  if (check && !is_refused_redirect(client, *answer) && (error_status || attempt.result.ok())) {
    attempt.transient = check(*answer, attempt.result.ok() ? &attempt.result->json : nullptr);
  }
  client.keep_body_storage(std::move(answer->body));
  return attempt;
}

// What failed, as a note or a failure quotes it: redacted before it is
// cut, so that no part of a credential is left at the cut, then escaped.
std::string shown_transient(const HttpClient& client, const Transient& transient) {
  return escape_for_print(
      first_characters(redact_secrets(transient.what, client.secret_forms()), NOTE_WHAT_CHARS));
}

// The wait before asking again: the answer's Retry-After when it asks for
// one, else the step of the failure's own (the doubling wait); a lag answer
// at least SHORTEST_LAG_WAIT.
std::chrono::seconds chosen_wait(const Transient& transient, const std::optional<AskedWait>& asked,
                                 int retries_made) {
  std::optional<std::chrono::seconds> header;
  if (asked && asked->wait > std::chrono::seconds(0)) header = asked->wait;
  if (transient.lag) {
    return std::max(header.value_or(transient.wait_without_header.value_or(SHORTEST_LAG_WAIT)),
                    SHORTEST_LAG_WAIT);
  }
  return header.value_or(transient.wait_without_header.value_or(doubling_wait(retries_made + 1)));
}

// The extra tries a failure may have. Until anything has answered, a
// connection nothing accepts and a request nothing answers are asked again
// only a little: they most likely mean a wrong address, not an outage.
int allowed_retries(HttpClient& client, const Attempt& attempt, bool transfer_failed) {
  if (!transfer_failed || client.transport().has_answered()) return client.retries();
  switch (attempt.cause) {
    case TransferFailureCause::refused: return std::min(client.retries(), REFUSED_RETRIES_AT_FIRST);
    case TransferFailureCause::time_limit:
      return std::min(client.retries(), SILENT_RETRIES_AT_FIRST);
    case TransferFailureCause::other: return client.retries();
  }
  return client.retries();
}

// A connection nothing accepted, before anything answered: asked again
// only within FIRST_ANSWER_WINDOW of the request's first try.
bool refused_at_first(HttpClient& client, const Attempt& attempt, bool transfer_failed) {
  return transfer_failed && !client.transport().has_answered() &&
         attempt.cause == TransferFailureCause::refused;
}

// The run ends now: the request fails with the reason.
RequestFailure stopped(const HttpClient& client, std::string_view address, FailureText reason) {
  return request_failure(client, address, RequestFailureKind::transfer, std::move(reason));
}

// The note of one wait before asking again: the retry it leads to of the
// `allowed` ones.
FailureText describe_wait(const HttpClient& client, std::string_view address,
                          const Transient& transient, std::chrono::seconds wait, int retry,
                          int allowed, std::chrono::seconds lag) {
  std::string text = shown_address(client, address) + ": " + shown_transient(client, transient) +
                     "; asking again in " + std::to_string(wait.count()) + " s (";
  if (transient.lag) {
    text += "the wiki's replicas lag: " + std::to_string(lag.count()) + " s of at most " +
            std::to_string(LONGEST_LAG.count()) + " s waited";
  } else {
    text += "retry " + std::to_string(retry) + " of " + std::to_string(allowed);
  }
  return text + ")";
}

// A wiki that asks to be left alone longer than a run waits: the request
// ends with its failure, or, for a JSON answer the transient check named,
// what failed, and when the wiki will take requests again.
RequestFailure come_back_later(const HttpClient& client, std::string_view address, Attempt& attempt,
                               const AskedWait& asked) {
  RequestFailure failure =
      attempt.result.ok() ? request_failure(client, address, RequestFailureKind::transient_answer,
                                            shown_transient(client, *attempt.transient))
                          : std::move(attempt.result).failure();
  failure.later = asked;
  return failure;
}

}  // namespace

Result<JsonAnswer, RequestFailure> read_json_answer(const WikiRequests& client,
                                                    std::string_view address,
                                                    const TransportAnswer& answer) {
  if (is_refused_redirect(client, answer)) {
    return answer_failure(client, address, RequestFailureKind::credentialed_redirect, answer);
  }
  const std::string& body = answer.body;
  if (!is_valid_utf8(body)) {
    return answer_failure(client, address, RequestFailureKind::not_utf8, answer);
  }
  if (answer.status < 200 || answer.status > 299) {
    return status_failure(client, address, answer);
  }
  Result<JsonValue> json = parse_json(body);
  if (json.ok()) {
    return JsonAnswer{std::move(json).value(), answer.redirected_to, answer.date_header,
                      answer.retry_after_header};
  }
  if (trim_white_space_start(body).starts_with('<')) {
    return answer_failure(client, address, RequestFailureKind::web_page, answer);
  }
  RequestFailure failure = answer_failure(client, address, RequestFailureKind::not_json, answer);
  failure.description = json.error();
  return failure;
}

HttpClient::HttpClient(HttpClientConfig config)
    : next_request_at_(Clock::now()),
      authorization_(authorization_for_token(config.token)),
      secret_forms_(vornik::secret_forms(config.token, config.proxy)),
      timings_(std::move(config.timings)),
      retries_(config.retries),
      notes_(std::move(config.notes)),
      before_request_(std::move(config.before_request)),
      transport_(
          std::make_unique<HttpTransport>(config.root_certificates, std::move(config.proxy),
                                          RequestHeaders{user_agent_for_setting(config.user_agent),
                                                         "application/json", authorization_})) {}

HttpClient::~HttpClient() = default;

HttpClient build_http_client(const ClientSettings& settings) {
  std::string roots(builtin_root_certificates());
  if (!settings.extra_certificates.empty()) {
    // A line feed keeps the first added block apart from the last root's
    // END line.
    roots += "\n";
    roots += settings.extra_certificates;
  }
  return HttpClient(HttpClientConfig{settings.token, settings.user_agent, roots, settings.proxy,
                                     ClientTimings{}, settings.retries, settings.notes,
                                     settings.before_request});
}

void sleep_for_seconds(std::chrono::seconds wait) { wait_unless_stopped(Clock::now() + wait); }

void HttpClient::keep_body_storage(std::string storage) {
  if (storage.capacity() <= LARGEST_KEPT_BODY) body_storage_ = std::move(storage);
}

void HttpClient::note(std::string_view text) const {
  if (notes_) notes_(text);
}

void HttpClient::count_try(bool repeated) {
  ++requests_made_;
  if (repeated) ++requests_repeated_;
}

void HttpClient::run_request_hook() const {
  if (before_request_) before_request_(*this);
}

Result<JsonAnswer, RequestFailure> HttpClient::get(std::string_view address) {
  return get_json_answer(*this, address);
}

void HttpClient::wait_for_turn() const { wait_unless_stopped(next_request_at_); }

void HttpClient::end_turn() { next_request_at_ = Clock::now() + timings_.request_gap; }

Result<JsonAnswer, RequestFailure> get_json_answer(HttpClient& client, std::string_view address) {
  std::string sent(address);
  if (!client.rules().added_parameters.empty()) {
    sent += sent.find('?') == std::string::npos ? '?' : '&';
    sent += client.rules().added_parameters;
  }
  int retries = 0;
  // The lag waited for: the waits' sum, and when the first lag answer came,
  // so that the bound holds however long the requests themselves take.
  std::chrono::seconds lag_waits{0};
  std::optional<Clock::time_point> lag_began;
  const auto& clock = client.timings().monotonic_clock;
  Clock::time_point began = clock();
  for (bool repeated = false;; repeated = true) {
    client.wait_for_turn();
    if (std::optional<FailureText> stop = stop_reason()) return stopped(client, sent, *stop);
    client.count_try(repeated);
    client.run_request_hook();
    Attempt attempt = fetch_json(client, sent);
    client.end_turn();
    if (std::optional<FailureText> stop = stop_reason()) return stopped(client, sent, *stop);
    if (!attempt.transient) return std::move(attempt.result);
    const Transient& transient = *attempt.transient;
    bool transfer_failed =
        !attempt.result.ok() && attempt.result.error().kind == RequestFailureKind::transfer;
    int allowed = allowed_retries(client, attempt, transfer_failed);
    if (!transient.lag && retries >= allowed) {
      return std::move(attempt.result);
    }
    std::optional<AskedWait> asked = asked_wait(attempt.retry_after_header, attempt.date_header,
                                                client.timings().machine_clock());
    if (asked && asked->wait > LONGEST_RETRY_WAIT) {
      return come_back_later(client, sent, attempt, *asked);
    }
    std::chrono::seconds wait = chosen_wait(transient, asked, retries);
    std::chrono::seconds lag{0};
    if (transient.lag) {
      Clock::time_point now = clock();
      if (!lag_began) lag_began = now;
      lag = std::max(lag_waits, std::chrono::ceil<std::chrono::seconds>(now - *lag_began)) + wait;
      if (lag > LONGEST_LAG) return std::move(attempt.result);
      lag_waits += wait;
    } else {
      if (refused_at_first(client, attempt, transfer_failed) &&
          clock() - began + wait > FIRST_ANSWER_WINDOW) {
        return std::move(attempt.result);
      }
      ++retries;
    }
    client.note(describe_wait(client, sent, transient, wait, retries, allowed, lag));
    client.timings().pause(wait);
  }
}

std::string encode_query_value(std::string_view value) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    unsigned char b = static_cast<unsigned char>(c);
    bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
  }
  return out;
}

}  // namespace vornik
