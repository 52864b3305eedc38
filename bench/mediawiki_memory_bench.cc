// A full read of a fake MediaWiki of N pages (500 per listing answer, one parse
// answer per page), through the real client over loopback with the request gap
// set to 0. The fake makes every answer on the fly and keeps nothing, so the
// process's peak resident memory is the reader's own: scripts/bench-memory
// mediawiki runs this under /usr/bin/time -v for 500 and for 20,000 pages
// and compares the peaks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/test_client.h"

namespace {

// The number in `target` after `key`, or -1.
long number_after(const std::string& target, const std::string& key) {
  std::size_t at = target.find(key);
  if (at == std::string::npos) return -1;
  return std::stol(target.substr(at + key.size()));
}

// One page's listing entry, shaped like a real MediaWiki 1.39's.
std::string listing_entry(long id) {
  char timestamp[32];
  std::snprintf(timestamp, sizeof timestamp, "2026-%02ld-%02ldT%02ld:%02ld:00Z",
                1 + id % 12, 1 + id % 28, id % 24, id % 60);
  std::string title = "Minor planet " + std::to_string(id);
  std::string url_title = "Minor_planet_" + std::to_string(id);
  return "{\"pageid\":" + std::to_string(id) + ",\"ns\":0,\"title\":\"" + title +
         "\",\"revisions\":[{\"timestamp\":\"" + timestamp +
         "\"}],\"contentmodel\":\"wikitext\",\"pagelanguage\":\"en\","
         "\"pagelanguagehtmlcode\":\"en\",\"pagelanguagedir\":\"ltr\","
         "\"touched\":\"" + timestamp + "\",\"lastrevid\":" + std::to_string(id) +
         ",\"length\":2200,\"new\":true,\"fullurl\":\"http://127.0.0.1/wiki/" +
         url_title + "\",\"editurl\":\"http://127.0.0.1/w/index.php?title=" +
         url_title + "&action=edit\",\"canonicalurl\":\"http://127.0.0.1/wiki/" +
         url_title + "\"}";
}

// Listing answer number `batch` (from 0) of a wiki of `pages` pages, ids 1..N.
std::string listing_answer(long batch, long pages) {
  long first = batch * 500 + 1;
  long last = std::min(pages, first + 499);
  std::string answer = "{\"batchcomplete\":true,";
  if (last < pages) {
    answer += "\"continue\":{\"gapcontinue\":\"" + std::to_string(batch + 1) +
              "\",\"continue\":\"gapcontinue||\"},";
  }
  answer += "\"query\":{\"pages\":[";
  for (long id = first; id <= last; ++id) {
    if (id != first) answer += ",";
    answer += listing_entry(id);
  }
  return answer + "]}}";
}

std::string parse_answer(long id) {
  std::string html =
      "<div class=\\\"mw-parser-output\\\"><p><b>Minor planet " +
      std::to_string(id) + "</b> is a stub.</p>";
  for (int i = 0; i < 20; ++i) {
    html += "<p>A paragraph of about a hundred bytes of text, with a <a "
            "href=\\\"/wiki/Sun\\\">link</a> in it.</p>";
  }
  return "{\"parse\":{\"title\":\"Minor planet " + std::to_string(id) +
         "\",\"pageid\":" + std::to_string(id) + ",\"text\":\"" + html +
         "</div>\"}}";
}

// A keep-alive HTTP server on 127.0.0.1 that makes every answer on the fly
// and records nothing.
class FakeWiki {
 public:
  explicit FakeWiki(long pages)
      : pages_(pages), listener_([this](int fd, int) { serve(fd); }) {}
  std::string wiki() const {
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/w";
  }

 private:
  void serve(int fd) {
    vornik::testing::answer_requests(fd, [this](const std::string& head) {
      std::string target = head.substr(head.find(' ') + 1);
      target.resize(target.find(' '));
      return vornik::testing::json_answer_text(answer(target));
    });
  }

  std::string answer(const std::string& target) {
    // The newest change, asked before the listing: none.
    if (target.find("list=recentchanges") != std::string::npos) {
      return R"({"batchcomplete":true,"query":{"recentchanges":[]}})";
    }
    long page = number_after(target, "&pageid=");
    if (page >= 0) return parse_answer(page);
    long batch = number_after(target, "&gapcontinue=");
    return listing_answer(batch < 0 ? 0 : batch, pages_);
  }

  long pages_;
  vornik::testing::LoopbackListener listener_;  // last: stops first
};

void BM_MediaWikiFullRead(benchmark::State& state) {
  const long pages = state.range(0);
  FakeWiki fake(pages);
  vornik::HttpClient client =
      vornik::testing::test_client({.time_limit = std::chrono::milliseconds(60000)});
  long handed = 0;
  std::size_t body_bytes = 0;
  vornik::Emit emit = [&](vornik::ReadItem item) -> vornik::Status {
    if (auto* page = std::get_if<vornik::PageRecord>(&item)) {
      body_bytes += page->body.size();
      ++handed;
    }
    return {};
  };
  for (auto _ : state) {
    handed = 0;
    vornik::Result<vornik::ReadOutcome> outcome = vornik::read_mediawiki(
        client, fake.wiki(), std::nullopt, std::nullopt, emit);
    if (!outcome) state.SkipWithError(outcome.error().c_str());
    benchmark::DoNotOptimize(body_bytes);
  }
  if (handed != pages) state.SkipWithError("not every page was handed");
  state.counters["pages"] = static_cast<double>(handed);
  state.SetItemsProcessed(state.iterations() * handed);
}
BENCHMARK(BM_MediaWikiFullRead)
    ->Arg(500)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
