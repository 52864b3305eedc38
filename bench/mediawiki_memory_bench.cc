// A full read of a fake MediaWiki of N pages (500 per listing answer, one parse
// answer per page), through the real client over loopback with the request gap
// set to 0. The fake makes every answer on the fly and keeps nothing, so the
// process's peak resident memory is the reader's own: scripts/
// bench-mediawiki-memory runs this under /usr/bin/time -v for 500 and for
// 20,000 pages and compares the peaks.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_reader.h"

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

// A keep-alive HTTP server on 127.0.0.1 serving one connection at a time,
// recording nothing.
class FakeWiki {
 public:
  explicit FakeWiki(long pages) : pages_(pages) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_fd_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    server_ = std::thread([this] { serve(); });
  }
  ~FakeWiki() {
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    server_.join();
    ::close(listen_fd_);
  }
  std::string wiki() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/w";
  }

 private:
  void serve() {
    while (!stopping_) {
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      std::string buffer;
      char chunk[4096];
      while (true) {
        std::size_t end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
          ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
          if (n <= 0) break;
          buffer.append(chunk, static_cast<std::size_t>(n));
          continue;
        }
        std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        std::string target = head.substr(head.find(' ') + 1);
        target.resize(target.find(' '));
        std::string body = answer(target);
        std::string response =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (!send_all(fd, response)) break;
      }
      ::close(fd);
    }
  }

  std::string answer(const std::string& target) {
    long page = number_after(target, "&pageid=");
    if (page >= 0) return parse_answer(page);
    long batch = number_after(target, "&gapcontinue=");
    return listing_answer(batch < 0 ? 0 : batch, pages_);
  }

  static bool send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  long pages_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

void BM_MediaWikiFullRead(benchmark::State& state) {
  const long pages = state.range(0);
  FakeWiki fake(pages);
  vornik::HttpClient client(std::nullopt, std::nullopt, "",
                            vornik::ClientTimings{std::chrono::milliseconds(0),
                                                  std::chrono::milliseconds(60000)});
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
