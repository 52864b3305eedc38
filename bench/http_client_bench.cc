// get_json over loopback: throughput of one kept-alive connection on a
// MediaWiki-shaped answer, and the pacing between requests as observed by
// the server. Counters: connections opened per run, observed gaps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "src/http/http_client.h"
#include "src/http/http_transport.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/test_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every request on every connection with one body, keeping
// connections open; records when each request head arrived.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string body)
      : answer_(vornik::test::json_answer_text(body)),
        listener_([this](int fd, int) { serve(fd); }) {}
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/w/api.php?action=query";
  }
  std::vector<Clock::time_point> arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

 private:
  void serve(int fd) {
    vornik::test::answer_requests(fd, [this](const std::string&) {
      std::lock_guard<std::mutex> lock(mutex_);
      arrivals_.push_back(Clock::now());
      return answer_;
    });
  }

  std::string answer_;
  std::mutex mutex_;
  std::vector<Clock::time_point> arrivals_;
  vornik::test::LoopbackListener listener_;  // last: stops first
};

// An allpages-style listing with `pages` entries.
std::string listing(int pages) {
  std::string body = R"({"batchcomplete":"","continue":{"apcontinue":"Zeta","continue":"-||"},)"
                     R"("query":{"allpages":[)";
  for (int i = 0; i < pages; ++i) {
    if (i > 0) body += ',';
    body += R"({"pageid":)" + std::to_string(1000 + i) + R"(,"ns":0,"title":"Page number )" +
            std::to_string(i) +
            R"( with a longer title \u00e9t\u00e9","touched":"2024-01-02T03:04:05Z","length":)" +
            std::to_string(4096 + i) + "}";
  }
  return body + "]}}";
}

void BM_GetJsonKeepAlive(benchmark::State& state) {
  std::string body = listing(static_cast<int>(state.range(0)));
  LoopbackServer server(body);
  vornik::HttpClient client = vornik::test::test_client({.time_limit = vornik::REQUEST_TIME_LIMIT});
  for (auto _ : state) {
    vornik::Result<vornik::JsonValue, vornik::RequestFailure> result =
        vornik::test::get_json(client, server.url());
    if (!result.ok()) {
      state.SkipWithError(result.error().description.c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(body.size()));
  state.counters["answer_bytes"] = static_cast<double>(body.size());
  state.counters["connections"] = static_cast<double>(client.transport().connections_opened());
}
BENCHMARK(BM_GetJsonKeepAlive)->Arg(500)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);

// With the real gap: how long after get_json returned did the server see the
// next request? The gap must be at least REQUEST_GAP.
void BM_PacedRequests(benchmark::State& state) {
  LoopbackServer server("{}");
  vornik::HttpClient client = vornik::test::test_client(
      {.time_limit = vornik::REQUEST_TIME_LIMIT, .request_gap = vornik::REQUEST_GAP});
  std::vector<Clock::time_point> returned;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vornik::test::get_json(client, server.url()));
    returned.push_back(Clock::now());
  }
  std::vector<Clock::time_point> arrivals = server.arrivals();
  double least = 1e9, most = 0;
  for (std::size_t i = 0; i + 1 < arrivals.size() && i < returned.size(); ++i) {
    double gap = std::chrono::duration<double, std::milli>(arrivals[i + 1] - returned[i]).count();
    least = std::min(least, gap);
    most = std::max(most, gap);
  }
  state.counters["least_gap_ms"] = least;
  state.counters["most_gap_ms"] = most;
  state.counters["connections"] = static_cast<double>(client.transport().connections_opened());
}
BENCHMARK(BM_PacedRequests)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
