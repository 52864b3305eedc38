// The cost of the re-render scan: an incremental read of a fake namespace of
// N pages (tests/fakes/generated_wiki.h) whose change list and move log since the
// cursor hold nothing, with the scan (`scan` 1: the namespace's listing is
// walked once more, 500 pages an answer, and the pages touched since the
// cursor's anchor are parsed again) and without it (`scan` 0:
// Rerenders::ignore).
//
// Counters per read: `requests`, `parses`, and `floor_s`, the pacing floor
// that no run can beat: the request gap goes between requests, so it is
// (requests - 1) times the gap. With `gap_ms` 200, the program's own gap, the
// wall time is what a host waits; with 0 it is the reader's own cost over
// loopback (the fake's answers included: the CPU column is the reader's
// thread alone).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/generated_wiki.h"
#include "tests/support/test_client.h"

namespace {

void BM_MediaWikiIncrementalRead(benchmark::State& state) {
  const long pages = state.range(0);
  const long rerendered = state.range(1);
  const vornik::Rerenders rerenders =
      state.range(2) != 0 ? vornik::Rerenders::read : vornik::Rerenders::ignore;
  const std::chrono::milliseconds gap(state.range(3));
  vornik::test::GeneratedWiki fake(pages, rerendered);
  // The machine's clock at the fake wiki's: a clock a fortnight off is not
  // trusted, and the cursor ahead of the machine's would be read in full.
  vornik::HttpClient client = vornik::test::test_client(
      {.time_limit = std::chrono::milliseconds(60000),
       .request_gap = gap,
       .machine_clock = vornik::test::machine_clock_at(vornik::test::GENERATED_WIKI_TIME)});
  long handed = 0;
  vornik::Emit emit = [&](vornik::ReadItem item) -> vornik::Status {
    if (std::holds_alternative<vornik::PageItem>(item)) ++handed;
    return {};
  };
  const std::optional<std::string> cursor = vornik::test::QUIET_CURSOR;
  long requests = 0;
  long parses = 0;
  for (auto _ : state) {
    handed = 0;
    fake.reset_counts();
    vornik::Result<vornik::ReadOutcome> outcome = vornik::read_mediawiki(
        client, vornik::MediaWikiSettings{.url = fake.wiki(), .rerenders = rerenders}, cursor,
        emit);
    if (!outcome) state.SkipWithError(outcome.error().c_str());
    requests = fake.requests();
    parses = fake.parses();
  }
  long expected = rerenders == vornik::Rerenders::read ? rerendered : 0;
  if (handed != expected) state.SkipWithError("not the re-rendered pages were handed");
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["parses"] = static_cast<double>(parses);
  state.counters["floor_s"] =
      static_cast<double>(requests - 1) * static_cast<double>(gap.count()) / 1000.0;
}
// Without a gap: the reader's own cost, the scan on and off, with no page
// and with 100 pages re-rendered since the last run.
BENCHMARK(BM_MediaWikiIncrementalRead)
    ->ArgNames({"pages", "rerendered", "scan", "gap_ms"})
    ->Args({20000, 0, 1, 0})
    ->Args({20000, 100, 1, 0})
    ->Args({20000, 0, 0, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// With the program's request gap: what a host waits, once each.
BENCHMARK(BM_MediaWikiIncrementalRead)
    ->ArgNames({"pages", "rerendered", "scan", "gap_ms"})
    ->Args({20000, 0, 1, 200})
    ->Args({20000, 0, 0, 200})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
