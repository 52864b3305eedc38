// A fake MediaWiki for the reader's unit tests: a table of answers by what a
// request asks (mediawiki_asks.h), served by an ApiServer. A test registers
// "the listing of namespace 0 after gapcontinue=B" or "the parse of page 12",
// and compares what was asked, in order, with asks().
//
// An ask without an answer gets a 404 whose body names it, except the two
// that every read makes in passing: the newest change (an empty change list,
// unless set) and the move log (empty, from any start, unless set). The
// FakeApi owns its answers and its server, which stops when it goes; making
// one throws when no port can be had (see LoopbackListener).
#ifndef VORNIK_TESTS_FAKES_FAKE_API_H_
#define VORNIK_TESTS_FAKES_FAKE_API_H_

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/api_server.h"
#include "tests/fakes/mediawiki_answers.h"
#include "tests/fakes/mediawiki_asks.h"

namespace vornik::test {

class FakeApi {
 public:
  FakeApi();

  // Answers `ask` with `json` and `status` from now on, in place of any
  // answer set before.
  void on(const ApiAsk& ask, std::string json, int status = 200);
  // The next asks of `ask` get `failures`, one each, in order; then its
  // answer again.
  void fail(const ApiAsk& ask, std::vector<HttpResponse> failures);
  std::string wiki() const { return server_.wiki(); }
  std::string moved_wiki() const { return server_.moved_wiki(); }
  // What every request so far asked, in arrival order; a redirected request
  // is an `other` ask.
  std::vector<ApiAsk> asks() const;
  // Every request target so far, as sent: for the one test that compares
  // them with the addresses written out.
  std::vector<std::string> targets() const;

 private:
  HttpResponse answer(const RequestTarget& request);

  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, int>> answers_;  // by describe(ask)
  std::map<std::string, std::deque<HttpResponse>> failures_;    // by describe(ask)
  ApiServer server_;                                            // last: stops before the answers go
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_FAKE_API_H_
