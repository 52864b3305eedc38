// Reads a generated space of N pages (argument 1) from a fake Cloud site with
// the Confluence reader and writes one line per handed item on standard
// output. Run under /usr/bin/time -v by scripts/bench-memory confluence to
// compare the peak memory of a small and a large space: the reader holds one
// answer at a time, so the peak should not grow with the number of pages.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/confluence/confluence_reader.h"
#include "tests/fakes/fake_confluence.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PAGES\n", argv[0]);
    return 2;
  }
  using vornik::test::FakeConfluence;
  using vornik::test::FakeSite;
  using vornik::test::HttpRequest;

  FakeSite site;
  site.generated = std::strtoul(argv[1], nullptr, 10);
  site.filler_bytes = 4000;  // a page of a few paragraphs
  FakeConfluence fake(std::move(site));
  vornik::test::TestServer server([&](const HttpRequest& r) { return fake.answer(r); });
  vornik::HttpClient client =
      vornik::test::test_client({.time_limit = std::chrono::milliseconds(60000)});
  std::size_t pages = 0;
  std::size_t body_bytes = 0;
  vornik::Emit emit = [&](vornik::ReadItem item) -> vornik::Status {
    if (auto* page = std::get_if<vornik::PageItem>(&item)) {
      ++pages;
      body_bytes += page->body.size();
      std::printf("doc %s\n", page->address.c_str());
    } else if (auto* mark = std::get_if<vornik::MarkItem>(&item)) {
      std::printf("mark %s\n", mark->cursor.c_str());
    }
    return vornik::Status();
  };
  vornik::Result<vornik::ReadOutcome> outcome = vornik::read_confluence(
      client, vornik::ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, std::nullopt, emit);
  if (!outcome.ok()) {
    std::fprintf(stderr, "read failed: %s\n", outcome.error().c_str());
    return 1;
  }
  std::fprintf(stderr, "pages %zu, body bytes %zu, requests %zu\n", pages, body_bytes,
               server.targets().size());
  return 0;
}
