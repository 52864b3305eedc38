// A Confluence full read of 40 answers of about 1.3 MB (50 pages of about
// 26 KB of HTML each) through a site that sends 2 MB/s, as over a wide-area
// link of 16 Mbit/s: wall time when the site compresses its answers (the
// client always asks for gzip) against when it does not. The client paces
// requests 200 ms apart, as the program does.
//
// The pages are words drawn at random from a vocabulary, in paragraphs and
// links, so that they compress about as much as real pages do rather than
// as much as repeated letters would. The answers are compressed once,
// before the clock starts: the site's own compression is not measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "src/confluence/confluence_reader.h"
#include "tests/support/request_target.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"
#include "tests/support/transient_faults.h"

namespace vornik {
namespace {

using test::HttpRequest;
using test::HttpResponse;

constexpr int ANSWERS = 40;
constexpr int PAGES_PER_ANSWER = 50;
constexpr std::size_t PAGE_HTML_BYTES = 26000;
constexpr double BYTES_PER_SECOND = 2000000;

std::string page_html(std::mt19937& random, const std::vector<std::string>& words) {
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::string html;
  while (html.size() < PAGE_HTML_BYTES) {
    html += "<p>";
    for (int i = 0; i < 60; ++i) {
      if (i % 17 == 16) {
        html += "<a href=\\\"/wiki/spaces/DOC/pages/" + std::to_string(random() % 100000) +
                "\\\">" + words[pick(random)] + "</a> ";
      } else {
        html += words[pick(random)] + " ";
      }
    }
    html += "</p>";
  }
  return html;
}

// Answer `n` (from 0) of the space listing; all but the last link the next.
std::string answer(int n, std::mt19937& random, const std::vector<std::string>& words) {
  std::string results;
  for (int i = 0; i < PAGES_PER_ANSWER; ++i) {
    int id = n * PAGES_PER_ANSWER + i + 1;
    if (i > 0) results += ",";
    results += R"({"id":")" + std::to_string(id) + R"(","type":"page","title":"Page )" +
               std::to_string(id) + R"(","version":{"when":"2024-01-15T10:30:00.000Z"},)" +
               R"("body":{"view":{"value":")" + page_html(random, words) +
               R"(","representation":"view"}},"_links":{"webui":"/spaces/DOC/pages/)" +
               std::to_string(id) + R"("}})";
  }
  std::string links = R"("base":"http://127.0.0.1/wiki","context":"/wiki")";
  if (n + 1 < ANSWERS) {
    links += R"(,"next":"/rest/api/content?spaceKey=DOC&start=)" +
             std::to_string((n + 1) * PAGES_PER_ANSWER) + R"(")";
  }
  return R"({"results":[)" + results + R"(],"start":)" + std::to_string(n * PAGES_PER_ANSWER) +
         R"(,"limit":50,"size":50,"_links":{)" + links + "}}";
}

struct Site {
  std::vector<std::string> plain;
  std::vector<std::string> compressed;
};

const Site& site() {
  static const Site made = [] {
    std::mt19937 random(7);
    std::vector<std::string> words;
    const char* letters = "etaoinshrdlucmfwypvbgkqjxz";
    for (int i = 0; i < 2000; ++i) {
      std::string word;
      for (int length = 2 + static_cast<int>(random() % 9); length > 0; --length) {
        word += letters[random() % (random() % 2 ? 8 : 26)];
      }
      words.push_back(word);
    }
    Site s;
    for (int n = 0; n < ANSWERS; ++n) {
      s.plain.push_back(answer(n, random, words));
      s.compressed.push_back(test::gzip(s.plain.back()));
    }
    return s;
  }();
  return made;
}

// Writes the answer at BYTES_PER_SECOND.
HttpResponse slow_answer(const std::string& body, bool compressed) {
  HttpResponse response;
  response.raw = [&body, compressed](int fd) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
    if (compressed) head += "Content-Encoding: gzip\r\n";
    if (!test::write_all(fd, head + "\r\n")) return false;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; sent < body.size();) {
      std::size_t piece = std::min<std::size_t>(16384, body.size() - sent);
      if (!test::write_all(fd, std::string_view(body).substr(sent, piece))) return false;
      sent += piece;
      std::this_thread::sleep_until(start +
                                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(sent / BYTES_PER_SECOND)));
    }
    return true;
  };
  return response;
}

void BM_ConfluenceFullRead(benchmark::State& state) {
  const bool compress = state.range(0) == 1;
  const Site& answers = site();
  test::TestServer server([&](const HttpRequest& request) {
    test::RequestTarget target = test::parse_request_target(request.target);
    int n = std::stoi(target.value("start", "0")) / PAGES_PER_ANSWER;
    bool gzip = compress && request.header("Accept-Encoding") == "gzip";
    return slow_answer(gzip ? answers.compressed[n] : answers.plain[n], gzip);
  });
  std::size_t pages = 0;
  for (auto _ : state) {
    HttpClient client =
        test::test_client({.time_limit = REQUEST_TIME_LIMIT, .request_gap = REQUEST_GAP});
    pages = 0;
    Emit emit = [&](ReadItem item) -> Status {
      if (std::holds_alternative<PageItem>(item)) ++pages;
      return Status();
    };
    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, std::nullopt, emit);
    if (!outcome.ok() || pages != ANSWERS * PAGES_PER_ANSWER) {
      state.SkipWithError(outcome.ok() ? "pages missing" : outcome.error().c_str());
      return;
    }
  }
  std::size_t plain = 0, wire = 0;
  for (int n = 0; n < ANSWERS; ++n) {
    plain += answers.plain[n].size();
    wire += (compress ? answers.compressed[n] : answers.plain[n]).size();
  }
  state.counters["answer_MB"] = static_cast<double>(plain) / ANSWERS / 1e6;
  state.counters["wire_MB"] = static_cast<double>(wire) / 1e6;
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_ConfluenceFullRead)
    ->ArgName("gzip")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vornik

BENCHMARK_MAIN();
