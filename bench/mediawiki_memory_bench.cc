// A full read of a fake MediaWiki of N pages (500 per listing answer, one parse
// answer per page; tests/fakes/generated_wiki.h), through the real client over
// loopback with the request gap set to 0. The fake makes every answer on the
// fly and keeps nothing, so the process's peak resident memory is the
// reader's own: scripts/bench-memory mediawiki runs this under
// /usr/bin/time -v for 500 and for 20,000 pages and compares the peaks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <variant>

#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/generated_wiki.h"
#include "tests/support/test_client.h"

namespace {

void BM_MediaWikiFullRead(benchmark::State& state) {
  const long pages = state.range(0);
  vornik::test::GeneratedWiki fake(pages);
  vornik::HttpClient client =
      vornik::test::test_client({.time_limit = std::chrono::milliseconds(60000)});
  long handed = 0;
  std::size_t body_bytes = 0;
  vornik::Emit emit = [&](vornik::ReadItem item) -> vornik::Status {
    if (auto* page = std::get_if<vornik::PageItem>(&item)) {
      body_bytes += page->body.size();
      ++handed;
    }
    return {};
  };
  for (auto _ : state) {
    handed = 0;
    vornik::Result<vornik::ReadOutcome> outcome = vornik::read_mediawiki(
        client, vornik::MediaWikiSettings{.url = fake.wiki()}, std::nullopt, emit);
    if (!outcome) state.SkipWithError(outcome.error().c_str());
    benchmark::DoNotOptimize(body_bytes);
  }
  if (handed != pages) state.SkipWithError("not every page was handed");
  state.counters["pages"] = static_cast<double>(handed);
  state.SetItemsProcessed(state.iterations() * handed);
}
BENCHMARK(BM_MediaWikiFullRead)->Arg(500)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
