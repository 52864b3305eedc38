// A fake MediaWiki for the reader's unit tests: a table of answers by what a
// request asks (mediawiki_asks.h), served in process (in_process(): the
// requests of a reader, answered without a server) or, for a test of what
// HTTP brings (retries, pacing, the client's own failures), by an ApiServer
// (Serving::loopback, read with an HttpClient). A test registers
// "the listing of namespace 0 after gapcontinue=B" or "the parse of page 12",
// and compares what was asked, in order, with asks().
//
// An ask without an answer gets a 404 whose body names it, except the two
// that every read makes in passing: the newest change (an empty change list,
// unless set) and the move log (empty, from any start, unless set). The
// FakeApi owns its answers and its server, which stops when it goes; making
// one over loopback throws when no port can be had (see LoopbackListener).
#ifndef VORNIK_TESTS_FAKES_FAKE_API_H_
#define VORNIK_TESTS_FAKES_FAKE_API_H_

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/api_server.h"
#include "tests/fakes/mediawiki_answers.h"
#include "tests/fakes/mediawiki_asks.h"
#include "tests/support/in_process_requests.h"

namespace vornik::test {

enum class Serving { in_process, loopback };

class FakeApi {
 public:
  explicit FakeApi(Serving serving = Serving::in_process);

  // The requests of a reader, answered by this wiki in process (`options`
  // as InProcessRequests takes them). The FakeApi must outlive them.
  InProcessRequests in_process(TestClientOptions options = {});

  // Answers `ask` with `json` and `status` from now on, in place of any
  // answer set before.
  void on(const ApiAsk& ask, std::string json, int status = 200);
  // The next asks of `ask` get `failures`, one each, in order; then its
  // answer again.
  void fail(const ApiAsk& ask, std::vector<HttpResponse> failures);
  // The wiki's address: "http://127.0.0.1:PORT/w" over loopback,
  // IN_PROCESS_BASE + "/w" in process.
  std::string wiki() const;
  // The wiki's former address, ".../wiki": every request there is
  // redirected to the same request at wiki().
  std::string moved_wiki() const;
  // What every request so far asked, in arrival order; a redirected request
  // is an `other` ask.
  std::vector<ApiAsk> asks() const;
  // Every request target so far, as sent: for the one test that compares
  // them with the addresses written out.
  std::vector<std::string> targets() const;

 private:
  std::vector<HttpRequest> requests() const;
  HttpResponse answer(const RequestTarget& request);
  // An in-process request: kept, then answered as the server would.
  HttpResponse serve(const HttpRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, std::pair<std::string, int>> answers_;  // by describe(ask)
  std::map<std::string, std::deque<HttpResponse>> failures_;    // by describe(ask)
  std::vector<HttpRequest> served_;                             // in process
  std::unique_ptr<ApiServer> server_;  // over loopback; last: stops before the answers go
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_FAKE_API_H_
