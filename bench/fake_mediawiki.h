// A fake MediaWiki of N pages in namespace 0 for the benchmarks: a keep-alive
// HTTP server on 127.0.0.1 that makes every answer on the fly and keeps
// nothing, so that a process's memory and time are the reader's own. Its
// answers are shaped like a real 1.39's: 500 pages a listing answer (with
// `touched`), about 2 KB of HTML a parse answer, a change list and a move log
// that hold nothing since kQuietCursor, the wiki's time when asked.
//
// Pages 1..`rerendered` were touched after kQuietCursor's anchor (a template
// they show was edited since); every other page before it.
//
// Thread-safe: the counts may be read while the server answers.
#ifndef VORNIK_BENCH_FAKE_MEDIAWIKI_H_
#define VORNIK_BENCH_FAKE_MEDIAWIKI_H_

#include <atomic>
#include <string>

#include "tests/support/loopback_listener.h"

namespace vornik::bench {

// A two-part cursor later than every change of the fake wiki and than every
// `touched` but the re-rendered pages'.
inline constexpr const char* kQuietCursor = "2026-12-31T00:00:00Z|2026-12-31T00:05:00Z";

class FakeMediaWiki {
 public:
  // Throws when no port can be had (see LoopbackListener).
  explicit FakeMediaWiki(long pages, long rerendered = 0);
  // The wiki's base address, for read_mediawiki.
  std::string wiki() const;
  // Requests answered since the last reset_counts, all and parses.
  long requests() const { return requests_.load(); }
  long parses() const { return parses_.load(); }
  void reset_counts();

 private:
  void serve(int fd);
  std::string answer(const std::string& target);

  long pages_;
  long rerendered_;
  std::atomic<long> requests_{0};
  std::atomic<long> parses_{0};
  vornik::testing::LoopbackListener listener_;  // last: stops first
};

}  // namespace vornik::bench

#endif  // VORNIK_BENCH_FAKE_MEDIAWIKI_H_
