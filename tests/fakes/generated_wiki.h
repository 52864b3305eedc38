// A fake MediaWiki of N generated pages in namespace 0, for the benchmarks:
// an ApiServer that makes every answer on the fly and keeps nothing, so that
// a process's memory and time are the reader's own. Its answers are shaped
// like a real 1.39's: 500 pages a listing answer (with every member a real
// entry has), about 2 KB of HTML a parse answer, a change list and a move log
// that hold nothing since QUIET_CURSOR, the wiki's time when asked.
//
// Pages 1..`rerendered` were touched after QUIET_CURSOR's anchor (a template
// they show was edited since); every other page before it.
//
// Thread-safe: the counts may be read while the server answers.
#ifndef VORNIK_TESTS_FAKES_GENERATED_WIKI_H_
#define VORNIK_TESTS_FAKES_GENERATED_WIKI_H_

#include <atomic>
#include <string>

#include "tests/fakes/api_server.h"

namespace vornik::test {

// A two-part cursor later than every change of the wiki and than every
// `touched` but the re-rendered pages'.
inline constexpr const char* QUIET_CURSOR = "2026-12-31T00:00:00Z|2026-12-31T00:05:00Z";
// The wiki's clock, as its answers' curtimestamp tells it.
inline constexpr const char* GENERATED_WIKI_TIME = "2026-12-31T01:00:00Z";

class GeneratedWiki {
 public:
  // Throws when no port can be had (see LoopbackListener).
  explicit GeneratedWiki(long pages, long rerendered = 0);
  // The wiki's base address, for read_mediawiki.
  std::string wiki() const { return server_.wiki(); }
  // Requests answered since the last reset_counts, all and parses.
  long requests() const { return requests_.load(); }
  long parses() const { return parses_.load(); }
  void reset_counts();
  // Fails requests on demand (see ApiServer); requests failed so are not
  // counted.
  void set_faults(ApiFaults faults) { server_.set_faults(std::move(faults)); }

 private:
  HttpResponse answer(const RequestTarget& request);

  long pages_;
  long rerendered_;
  std::atomic<long> requests_{0};
  std::atomic<long> parses_{0};
  ApiServer server_;  // last: stops first
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_GENERATED_WIKI_H_
