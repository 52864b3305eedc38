// What a reader asks of the one client of a run: JSON answers by address,
// and the few facts of the run its texts, marks and progress notes need.
// HttpClient (http_client.h) is the program's; a test may answer a reader
// inside the process instead (tests/support/in_process_requests.h), with
// every kind of failure a request can have, and no server.
#ifndef VORNIK_SRC_HTTP_WIKI_REQUESTS_H_
#define VORNIK_SRC_HTTP_WIKI_REQUESTS_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/request_failure.h"
#include "src/http/retry.h"

namespace vornik {

// A JSON answer, where the request's redirects led when it was redirected
// (no credential went there), the answer's Date header as sent, and its
// Retry-After.
struct JsonAnswer {
  JsonValue json;
  std::optional<std::string> redirected_to;
  std::optional<std::string> date_header;
  std::optional<std::string> retry_after_header{};
};

// Where a read stands, as its reader last said, for the progress notes:
// words such as "the listing at “Mars”" or "the change list at
// 2024-03-05T09:30:00Z"; "" before the reader said anything.
struct ReadPosition {
  std::string where;
};

// What a reader tells the client about its wiki, for every request it makes
// from then on.
struct RequestRules {
  // Which answers are failures that may pass by themselves (retry.h); null
  // for none (a transfer failure still may pass).
  TransientCheck transient{};
  // Query parameters added to every address sent ("name=value&…", already
  // encoded; "" for none). Neither failure texts nor the walks' repeat check
  // see them: they are the same on every request.
  std::string added_parameters{};
};

class WikiRequests {
 public:
  virtual ~WikiRequests() = default;

  // GET `address` (its query already encoded; the rules' parameters are
  // added) and read the answer as JSON. Fails with what happened
  // (request_failure.h), never with a finished text. HttpClient's is
  // get_json_answer (http_client.h): paced, asked again while a failure may
  // pass. Borrows `address` for the call only.
  virtual Result<JsonAnswer, RequestFailure> get(std::string_view address) = 0;

  // "Bearer {token}" or "Basic {base64}", absent without a (non-empty)
  // token.
  virtual const std::optional<std::string>& authorization() const = 0;
  // The forms of the token and of the proxy's login that failure texts
  // never show (credentials.h).
  virtual const std::vector<std::string>& secret_forms() const = 0;
  // The machine's clock now, against which a reader checks the clock a wiki
  // tells before trusting it.
  virtual std::chrono::system_clock::time_point machine_time() const = 0;
  // A reader sets its rules before its first request.
  virtual void set_rules(RequestRules rules) = 0;
  // Passes a note (one line, redacted) to the run's notes, if it has any.
  virtual void note(std::string_view text) const = 0;
  // The reader says here where its read stands; the progress notes read it.
  virtual ReadPosition& position() = 0;
  // True the first time only: a note said once per run (a redirected
  // `url`) asks here whether it was said already.
  virtual bool first_redirect_note() = 0;
};

// get, then a not_object failure for any JSON value but an object: every
// answer a reader takes apart is an object, and a list or a bare value
// would read as one without pages.
Result<JsonAnswer, RequestFailure> get_json_object(WikiRequests& requests,
                                                   std::string_view address);

// The address as failure texts show it: cut before the query, so that
// continuation tokens, search text and ids never appear in a message, with
// the run's credential redacted and control characters escaped (it may come
// from an answer, as a next link does).
std::string shown_address(const WikiRequests& requests, std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_WIKI_REQUESTS_H_
