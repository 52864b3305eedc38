/*
 * Answers a reader's requests by calling the test's handler directly instead of opening a socket.
 * A request passes through get(), which applies the reader's rules and then either hands out a
 * queued failure or passes the target to fetch(). fetch() calls the handler, once more for each
 * redirect it follows, and collects what a transport would report. read_json_answer then turns
 * that into JSON or a failure. The rules and the failure queue persist between calls, so set_rules
 * and fail_next act on later requests only.
 */
#include "tests/support/in_process_requests.h"

#include <utility>

#include "src/http/credentials.h"
#include "src/http/http_client.h"
#include "src/http/http_transport.h"

namespace vornik::test {
namespace {

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The value of the first header of that name (ASCII case-insensitive).
std::optional<std::string> header_of(const HttpResponse& response, std::string_view name) {
  HttpRequest as_request;  // HttpRequest::header compares names as a server does
  as_request.headers = response.headers;
  if (!as_request.has_header(name)) return std::nullopt;
  return as_request.header(name);
}

// The target a Location leads to at the in-process wiki; nothing for
// another host.
std::optional<std::string> target_of(std::string_view location, std::string_view from) {
  if (location.starts_with(IN_PROCESS_BASE)) location.remove_prefix(IN_PROCESS_BASE.size());
  if (location.starts_with("/")) return std::string(location);
  if (location.find("://") != std::string_view::npos) return std::nullopt;
  // A relative location replaces what follows the last slash of the path. The query is cut off
  // before that slash is looked for: from "/w/index.php?t=a/b", "api.php" gives "/w/api.php".
  std::string_view folder = from.substr(0, from.substr(0, from.find('?')).rfind('/') + 1);
  return std::string(folder) + std::string(location);
}

RequestFailure transfer_failure(std::string description) {
  RequestFailure failure;
  failure.kind = RequestFailureKind::transfer;
  failure.description = std::move(description);
  return failure;
}

}  // namespace

// The token is read twice, for the header and for the secret forms, so only the clock and the note
// sink are moved out of `options`.
InProcessRequests::InProcessRequests(Handler handler, TestClientOptions options, Keep keep)
    : handler_(std::move(handler)),
      authorization_(authorization_for_token(options.token)),
      user_agent_(user_agent_for_setting(options.user_agent)),
      secret_forms_(vornik::secret_forms(options.token)),
      clock_(options.machine_clock ? std::move(options.machine_clock)
                                   : machine_clock_at(TEST_MACHINE_TIME)),
      notes_(std::move(options.notes)),
      keep_(keep) {}

std::vector<std::string> InProcessRequests::targets() const {
  std::vector<std::string> targets;
  for (const HttpRequest& request : requests_) targets.push_back(request.target);
  return targets;
}

void InProcessRequests::fail_next(std::vector<RequestFailure> failures) {
  for (RequestFailure& failure : failures) failures_.push_back(std::move(failure));
}

void InProcessRequests::note(std::string_view text) const {
  if (notes_) notes_(text);
}

std::optional<TransportAnswer> InProcessRequests::fetch(std::string target) {
  TransportAnswer answer;
  for (int redirects = 0;; ++redirects) {
    HttpRequest request;
    request.method = "GET";
    request.target = target;
    request.headers = {{"User-Agent", user_agent_}, {"Accept", "application/json"}};
    if (redirects == 0 && authorization_)
      request.headers.emplace_back("Authorization", *authorization_);
    request.connection = 1;
    request.received_at = std::chrono::steady_clock::now();
    // Recorded before the handler runs, so a request whose answer turns out to be unusable is
    // still listed.
    if (keep_ == Keep::requests) requests_.push_back(request);
    HttpResponse response = handler_(request);
    if (response.raw) return std::nullopt;
    std::optional<std::string> location = header_of(response, "Location");
    // Once MAX_REDIRECTS have been followed, a further redirect is returned as the answer itself,
    // which bounds the loop even when a handler redirects to itself. A redirect status without a
    // Location ends here too.
    if (is_redirect(response.status) && location && redirects < MAX_REDIRECTS) {
      std::optional<std::string> next = target_of(*location, target);
      if (!next) return std::nullopt;
      // The location is kept as the handler wrote it, while redirected_to is made absolute and
      // overwritten at each hop, so it ends as the last address.
      answer.locations.push_back(*location);
      target = std::move(*next);
      answer.redirected_to = base_url() + target;
      continue;
    }
    answer.status = response.status;
    answer.body = std::move(response.body);
    answer.date_header = header_of(response, "Date");
    answer.retry_after_header = header_of(response, "Retry-After");
    return answer;
  }
}

Result<JsonAnswer, RequestFailure> InProcessRequests::get(std::string_view address) {
  std::string sent(address);
  // Added before anything can fail, so that the failures below show the address as it would have
  // been sent.
  if (!rules_.added_parameters.empty()) {
    sent += sent.find('?') == std::string::npos ? '?' : '&';
    sent += rules_.added_parameters;
  }
  std::string_view rest = sent;
  if (!rest.starts_with(IN_PROCESS_BASE)) {
    RequestFailure failure = transfer_failure("the in-process wiki answers only at " + base_url() +
                                              ", not at this address");
    failure.address = shown_address(*this, sent);
    return failure;
  }
  rest.remove_prefix(IN_PROCESS_BASE.size());
  // Checked after the base address, so a request to a foreign address does not use up a queued
  // failure.
  if (!failures_.empty()) {
    HttpRequest request;
    request.method = "GET";
    request.target = std::string(rest);
    if (keep_ == Keep::requests) requests_.push_back(std::move(request));
    RequestFailure failure = std::move(failures_.front());
    failures_.pop_front();
    // An address the test set itself is kept.
    if (failure.address.empty()) failure.address = shown_address(*this, sent);
    return failure;
  }
  std::optional<TransportAnswer> answer = fetch(std::string(rest));
  if (!answer) {
    RequestFailure failure = transfer_failure(
        "the in-process wiki cannot give this answer (one written to the socket, or a "
        "redirect to another host): serve it with a TestServer");
    failure.address = shown_address(*this, sent);
    return failure;
  }
  return read_json_answer(*this, sent, *answer);
}

}  // namespace vornik::test
