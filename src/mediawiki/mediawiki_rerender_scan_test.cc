// The re-render scan of an incremental read: pages whose text changed
// without a change of their own (a template they show was edited) are found
// by their `touched` time and read again once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Items = std::vector<std::string>;
using Asks = std::vector<ApiAsk>;

const std::string C = "2026-12-15T10:00:00Z";  // the changes time of the cursor
const std::string A = "2026-12-15T11:00:00Z";  // its anchor
// An hour after C: the cursor's second C has settled, and the change list
// starts after it.
const std::string C_SETTLED = "2026-12-15T10:00:01Z";
const std::string NOW = "2026-12-15T12:00:00Z";

std::string item(int id, const std::string& time) {
  return "page " + std::to_string(id) + "|P" + std::to_string(id) + "|" + time +
         "|http://wiki.test/wiki/" + std::to_string(id) + "|p" + std::to_string(id);
}

// A namespace whose pages were touched at various times; page 4 also has a
// change of its own since C.
void serve_touched_wiki(FakeApi& api, bool wiki_time = true) {
  std::string oldest = changes_answer({change_time("new", "2026-12-01T00:00:00Z")});
  api.on(ask::oldest_change(), wiki_time ? with_wiki_time(oldest, NOW) : oldest);
  for (const std::string& start : {C, C_SETTLED}) {
    api.on(ask::changes(start), changes_answer({change("edit", 4, "2026-12-15T10:30:00Z")}));
  }
  api.on(ask::changes(A), changes_answer({}));
  api.on(ask::page_info(4), pages_answer("[" + page_entry(4, "P4", "2026-12-15T10:30:00Z") + "]"));
  const std::string rev = "2026-12-01T00:00:00Z";
  api.on(ask::listing(),
         pages_answer("[" + page_entry(1, "P1", rev, "2026-12-15T10:59:59Z") + "," +
                      page_entry(2, "P2", rev, A) + "," +
                      page_entry(3, "P3", rev, "2026-12-15T11:30:00Z") + "," +
                      page_entry(4, "P4", "2026-12-15T10:30:00Z", "2026-12-15T11:40:00Z") + "," +
                      // No `touched` (a listing cut short of it): read.
                      "{\"pageid\":5,\"ns\":0,\"title\":\"P5\",\"revisions\":[{\"timestamp\":\"" +
                      rev + "\"}],\"fullurl\":\"http://wiki.test/wiki/5\"}]"));
  for (int id : {1, 2, 3, 4, 5}) {
    api.on(ask::parse(id), parse_answer(id, "p" + std::to_string(id)));
  }
}

TEST(MediaWikiRerenderScan, ReadsThePagesTouchedSinceTheAnchorOnce) {
  struct Case {
    const char* name;
    std::string cursor;
    std::string start;         // of the change list and the move log
    std::vector<int> scanned;  // pages the scan reads, in listing order
  };
  const std::vector<Case> cases = {
      // Touched at or after the anchor and not read for a change: read; page
      // 4, touched too, was read for its change already.
      {"two-part cursor", C + "|" + A, C_SETTLED, {2, 3, 5}},
      // A plain cursor (a run's without the wiki's clock, an earlier
      // version's) is both times.
      {"plain cursor", C, C, {1, 2, 3, 5}},
  };
  const std::string rev = "2026-12-01T00:00:00Z";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    serve_touched_wiki(api);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, c.cursor, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_FALSE(outcome->complete);
    Items items{item(4, "2026-12-15T10:30:00Z")};
    Asks asks{ask::oldest_change(), ask::changes(c.start),  ask::page_info(4),
              ask::parse(4),        ask::move_log(c.start), ask::listing()};
    for (int id : c.scanned) {
      items.push_back(item(id, rev));
      asks.push_back(ask::parse(id));
    }
    items.push_back("mark 2026-12-15T10:30:00Z|" + NOW);
    EXPECT_EQ(recorder.items, items);
    EXPECT_EQ(api.asks(), asks);
  }
}

// With the scan switched off, the requests and messages are those of a read
// without it: the two-part cursor's changes time is used, and the mark is
// still "C|A", so that the next run knows when the second of C has settled.
TEST(MediaWikiRerenderScan, IgnoredItAsksNothingMore) {
  FakeApi api;
  serve_touched_wiki(api);
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = Rerenders::ignore},
                     C + "|" + A, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(api.asks(), (Asks{ask::oldest_change(), ask::changes(C_SETTLED), ask::page_info(4),
                              ask::parse(4), ask::move_log(C_SETTLED)}));
  EXPECT_EQ(recorder.items,
            (Items{item(4, "2026-12-15T10:30:00Z"), "mark 2026-12-15T10:30:00Z|" + NOW}));
}

// A wiki that does not tell its time gives a plain mark: the next run then
// compares with the changes time, which reads more again, never less.
TEST(MediaWikiRerenderScan, WithoutTheWikisTimeTheMarkIsPlain) {
  FakeApi api;
  serve_touched_wiki(api, /*wiki_time=*/false);
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, C + "|" + A, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(recorder.items.back(), "mark 2026-12-15T10:30:00Z");
}

// A change list that no longer reaches back to where this read would start:
// every page is read, the note quotes the cursor's changes time, and the
// mark's anchor is the wiki's clock told by the decision, before the
// listing.
TEST(MediaWikiRerenderScan, AFullReadInsteadTakesTheDecisionsClock) {
  FakeApi api;
  serve_touched_wiki(api);
  api.on(ask::oldest_change(),
         with_wiki_time(changes_answer({change_time("new", "2026-12-15T10:00:02Z")}), NOW));
  api.on(ask::newest_change(), changes_answer({change_time("edit", "2026-12-15T11:59:00Z")}));
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, C + "|" + A, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->complete);
  EXPECT_EQ(outcome->note,
            "the wiki's change list goes back only to 2026-12-15T10:00:02Z, and this corpus "
            "was last read at " +
                C + " \xE2\x80\x94 every page was read instead");
  EXPECT_EQ(recorder.items.back(), "mark 2026-12-15T11:59:00Z|" + NOW);
}

}  // namespace
}  // namespace vornik::test
