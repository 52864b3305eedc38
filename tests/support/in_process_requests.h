// A reader's requests answered inside the process: the WikiRequests of the
// readers' tests that are not about HTTP. Each request goes to a handler as
// the HttpRequest a TestServer would have received, and the handler's
// HttpResponse is read as the HTTP client reads an answer
// (read_json_answer), so that a fake answers the same way on a test server
// and here, and a test sees the same failure. Redirects (3xx with a
// Location at this wiki) are followed, at most MAX_REDIRECTS, with no
// credential after the first; a failure of a kind no answer makes (no
// answer, TLS to a plain port, a transient answer given up on) is given with
// fail_next. Nothing is paced, asked again or waited for: a test of those
// uses HttpClient and a server.
//
// Not thread-safe; the handler is called on the calling thread.
#ifndef VORNIK_TESTS_SUPPORT_IN_PROCESS_REQUESTS_H_
#define VORNIK_TESTS_SUPPORT_IN_PROCESS_REQUESTS_H_

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/http/wiki_requests.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

namespace vornik::test {

// Where every in-process wiki answers: no name that resolves, so that a
// request that leaks out of the process fails.
inline constexpr std::string_view IN_PROCESS_BASE = "http://in-process.test";

class InProcessRequests : public WikiRequests {
 public:
  // Of `options`, the token, the user agent, the machine clock (empty:
  // machine_clock_at(TEST_MACHINE_TIME)) and the notes count; the rest is
  // the transport's and pacing's. With Keep::nothing no request is kept,
  // so that any number of reads costs no memory.
  explicit InProcessRequests(Handler handler, TestClientOptions options = {},
                             Keep keep = Keep::requests);

  // IN_PROCESS_BASE: the address the handler answers at.
  std::string base_url() const { return std::string(IN_PROCESS_BASE); }
  // Every request so far, redirected ones and failed ones too, in order
  // (none with Keep::nothing).
  const std::vector<HttpRequest>& requests() const { return requests_; }
  std::vector<std::string> targets() const;
  // The next requests fail with `failures`, one each, in order, and reach
  // no handler (they are recorded all the same). The address of each is
  // filled in as the client would show it.
  void fail_next(std::vector<RequestFailure> failures);

  Result<JsonAnswer, RequestFailure> get(std::string_view address) override;
  const std::optional<std::string>& authorization() const override { return authorization_; }
  const std::vector<std::string>& secret_forms() const override { return secret_forms_; }
  std::chrono::system_clock::time_point machine_time() const override { return clock_(); }
  void set_rules(RequestRules rules) override { rules_ = std::move(rules); }
  void note(std::string_view text) const override;
  ReadPosition& position() override { return position_; }
  bool first_redirect_note() override { return !std::exchange(redirect_noted_, true); }

  const RequestRules& rules() const { return rules_; }

 private:
  // The answer at `target` (from the path on), as the transport would give
  // it: redirects followed.
  std::optional<TransportAnswer> fetch(std::string target);

  Handler handler_;
  std::optional<std::string> authorization_;
  std::string user_agent_;
  std::vector<std::string> secret_forms_;
  MachineClock clock_;
  NoteSink notes_;
  RequestRules rules_;
  ReadPosition position_;
  bool redirect_noted_ = false;
  Keep keep_;
  std::vector<HttpRequest> requests_;
  std::deque<RequestFailure> failures_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_IN_PROCESS_REQUESTS_H_
