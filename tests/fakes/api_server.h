// The server half every fake MediaWiki shares: an api.php at
// http://127.0.0.1:PORT/w/api.php (keep-alive) whose requests are parsed and
// answered by the fake's function, on the server's threads. A request under
// /wiki/ is redirected (301) to the same request under /w/, as a wiki that
// moved; a request at any other path goes to the fake's function as well
// (ask_of names it `other`).
//
// The fake's function must be safe to call from several threads at once.
// Throws when no port can be had (see LoopbackListener).
#ifndef VORNIK_TESTS_FAKES_API_SERVER_H_
#define VORNIK_TESTS_FAKES_API_SERVER_H_

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/request_target.h"
#include "tests/support/test_server.h"

namespace vornik::test {

using ApiAnswerer = std::function<HttpResponse(const RequestTarget& request)>;
// Fails a request on demand: the failure to answer with instead of the
// fake's answer, or nothing. Called on the server's threads.
using ApiFaults = std::function<std::optional<HttpResponse>(const RequestTarget& request)>;

// What an ApiServer answers `request` with: the redirect of a request
// under /wiki/, else `faults`' failure, if it has one, else `answer`'s: the
// same answers served in process (tests/support/in_process_requests.h).
HttpResponse answer_api(const HttpRequest& request, const ApiAnswerer& answer,
                        const ApiFaults& faults);

class ApiServer {
 public:
  // With Keep::nothing the server keeps no request, so that a read of any
  // length costs it no memory.
  explicit ApiServer(ApiAnswerer answer, Keep keep = Keep::requests);

  // The wiki's address: "http://127.0.0.1:PORT/w".
  std::string wiki() const;
  // The wiki's former address, ".../wiki": every request there is
  // redirected to the same request at wiki().
  std::string moved_wiki() const;
  // Every request so far (redirected ones too), in arrival order, as sent.
  std::vector<HttpRequest> requests() const { return server_.requests(); }
  // From now on, every request goes to `faults` first (null: none).
  void set_faults(ApiFaults faults);

 private:
  HttpResponse answer(const HttpRequest& request) const;

  ApiAnswerer answer_;
  mutable std::mutex faults_mutex_;
  ApiFaults faults_;
  TestServer server_;  // last: stops before the answerer goes
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_API_SERVER_H_
