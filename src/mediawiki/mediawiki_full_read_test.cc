#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/mediawiki/mediawiki_reader.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Items = std::vector<std::string>;
using Asks = std::vector<ApiAsk>;

// Two listing batches: the first a list (with entries the page step passes
// over), the second an object keyed by page id.
class MediaWikiTwoBatches : public ::testing::Test {
 protected:
  MediaWikiTwoBatches() {
    api.on(ask::listing(), pages_answer("[" + page_entry(11, "Earth", "2026-12-13T10:00:00Z") +
                                            ","
                                            // no title: the page id stands in
                                            "{\"pageid\":12,\"revisions\":[{\"timestamp\":"
                                            "\"2026-12-12T09:00:00Z\"}]}," +
                                            page_entry(43, "Vulcan", "2026-12-11T00:00:00Z") + "]",
                                        "Eris_(dwarf planet)/a:b"));
    api.on(ask::parse(11), parse_answer(11, "<p>Earth</p>"));
    api.on(ask::parse(12), parse_answer(12, "<p>Twelve</p>"));
    api.on(ask::parse(43), no_such_page_answer(43));
    api.on(ask::listing().after("Eris_(dwarf planet)/a:b"),
           pages_answer("{\"9\":" + page_entry(9, "Ceres", "2026-12-01T00:00:00Z") +
                        ",\"10\":{\"pageid\":10,\"ns\":0,\"title\":\"Comet\","
                        "\"fullurl\":\"http://wiki.test/wiki/10\"}}"));
    api.on(ask::parse(9), parse_answer(9, "<p>Ceres</p>"));
    api.on(ask::parse(10), parse_answer(10, "<p>Comet</p>"));
  }

  FakeApi api;
  InProcessRequests client = api.in_process();
  Recorder recorder;
};

TEST_F(MediaWikiTwoBatches, AsksListingThenEachPageInOrder) {
  ASSERT_TRUE(read_all_pages(client, api.wiki(), "0", recorder.emit()));
  EXPECT_EQ(api.asks(), (Asks{ask::newest_change(), ask::listing(), ask::parse(11), ask::parse(12),
                              ask::parse(43), ask::listing().after("Eris_(dwarf planet)/a:b"),
                              // object members in byte order of their names: 10 before 9
                              ask::parse(10), ask::parse(9)}));
}

TEST_F(MediaWikiTwoBatches, HandsPagesThenGreatestListedTimeAsMark) {
  ASSERT_TRUE(read_all_pages(client, api.wiki(), "0", recorder.emit()));
  EXPECT_EQ(recorder.items, (Items{"page 11|Earth|2026-12-13T10:00:00Z|http://wiki.test/wiki/11|"
                                   "<p>Earth</p>",
                                   "page 12|12|2026-12-12T09:00:00Z|-|<p>Twelve</p>",
                                   "page 10|Comet|-|http://wiki.test/wiki/10|<p>Comet</p>",
                                   "page 9|Ceres|2026-12-01T00:00:00Z|http://wiki.test/wiki/9|"
                                   "<p>Ceres</p>",
                                   "mark 2026-12-13T10:00:00Z"}));
}

TEST(MediaWikiFullRead, MarkOnlyWhenSomeEntryHasATime) {
  FakeApi api;
  api.on(ask::listing("4"), pages_answer("[{\"pageid\":5,\"title\":\"A\"},"
                                         "{\"pageid\":6,\"title\":\"B\",\"revisions\":[]}]"));
  api.on(ask::parse(5), parse_answer(5, "a"));
  api.on(ask::parse(6), parse_answer(6, "b"));
  InProcessRequests client = api.in_process();
  Recorder recorder;
  ASSERT_TRUE(read_all_pages(client, api.wiki(), "4", recorder.emit()));
  EXPECT_EQ(recorder.items, (Items{"page 5|A|-|-|a", "page 6|B|-|-|b"}));
}

TEST(MediaWikiFullRead, ListingWithoutPagesIsNotAnError) {
  // A complete answer without `query` lists no pages, and its continuation
  // is still followed; a real wiki's empty namespace answers
  // {"batchcomplete":true} alone.
  FakeApi api;
  api.on(ask::listing(),
         "{\"batchcomplete\":true,\"continue\":{"
         "\"gapcontinue\":\"B\"}}");
  const ApiAsk after_b = ask::listing().continued({{"gapcontinue", "B"}});
  api.on(after_b, "{\"batchcomplete\":true}");
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->complete);
  EXPECT_FALSE(outcome->note);
  EXPECT_TRUE(recorder.items.empty());
  EXPECT_EQ(api.asks(), (Asks{ask::newest_change(), ask::listing(), after_b}));
}

// A run that fails midway hands no mark, so the next run starts again from
// its old cursor and nothing is lost.
TEST(MediaWikiFullRead, FailureMidwayEndsTheReadWithoutMark) {
  struct Case {
    const char* name;
    int parse_status;         // answer to the second page's parse request
    int next_listing_status;  // answer to the second listing request
    std::optional<std::size_t> emit_fails_at;
    std::string error;  // after the wiki address, for a failed request
    Items items;
    std::size_t requests;
  };
  const std::string first = "page 1|One|2026-01-01T00:00:00Z|http://wiki.test/wiki/1|x";
  const std::vector<Case> cases = {
      {"parse fails", 500, 200, std::nullopt, "/api.php: 500 {\"error\":\"boom\"}", {first}, 4},
      {"next listing fails",
       200,
       503,
       std::nullopt,
       "/api.php: 503 {\"error\":\"boom\"}",
       {first, "page 2|Two|2026-01-02T00:00:00Z|http://wiki.test/wiki/2|x"},
       5},
      {"emit fails", 200, 200, 1, "Broken pipe (os error 32)", {first}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::listing(), pages_answer("[" + page_entry(1, "One", "2026-01-01T00:00:00Z") + "," +
                                            page_entry(2, "Two", "2026-01-02T00:00:00Z") + "]",
                                        "C"));
    api.on(ask::parse(1), parse_answer(1, "x"));
    api.on(ask::parse(2), c.parse_status == 200 ? parse_answer(2, "x") : "{\"error\":\"boom\"}",
           c.parse_status);
    api.on(ask::listing().after("C"), "{\"error\":\"boom\"}", c.next_listing_status);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    recorder.fail_at = c.emit_fails_at;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.emit_fails_at ? c.error : api.wiki() + c.error);
    EXPECT_EQ(recorder.items, c.items);
    EXPECT_EQ(api.asks().size(), c.requests);
  }
}

}  // namespace
}  // namespace vornik::test

namespace vornik::test {
namespace {

// The mark of a full read is the wiki's newest change, asked before the
// listing: an edit made while the read runs to a page already handed is then
// after the mark, and the next incremental read hands it.
TEST(MediaWikiFullRead, MarkIsTheNewestChangeAskedBeforeTheListing) {
  struct Case {
    const char* name;
    std::string newest_answer;
    std::string mark;
  };
  const std::vector<Case> cases = {
      {"newest change older than a listed revision",
       changes_answer({"{\"type\":\"edit\",\"ns\":4,\"timestamp\":\"2026-01-01T12:00:00Z\"}"}),
       "2026-01-01T12:00:00Z"},
      // An empty namespace of a wiki with changes elsewhere gets a mark too.
      {"change list purged", changes_answer({}), "2026-01-02T00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::newest_change(), c.newest_answer);
    api.on(ask::listing(), pages_answer("[" + page_entry(1, "One", "2026-01-02T00:00:00Z") + "]"));
    api.on(ask::parse(1), parse_answer(1, "x"));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    ASSERT_TRUE(read_all_pages(client, api.wiki(), "0", recorder.emit()));
    EXPECT_EQ(api.asks(), (Asks{ask::newest_change(), ask::listing(), ask::parse(1)}));
    ASSERT_FALSE(recorder.items.empty());
    EXPECT_EQ(recorder.items.back(), "mark " + c.mark);
  }
}

TEST(MediaWikiFullRead, EmptyNamespaceIsMarkedAtTheNewestChange) {
  FakeApi api;
  api.on(ask::newest_change(),
         changes_answer({"{\"type\":\"new\",\"timestamp\":\"2026-01-03T00:00:00Z\"}"}));
  api.on(ask::listing("4"), "{\"batchcomplete\":true}");
  InProcessRequests client = api.in_process();
  Recorder recorder;
  ASSERT_TRUE(read_all_pages(client, api.wiki(), "4", recorder.emit()));
  EXPECT_EQ(recorder.items, Items{"mark 2026-01-03T00:00:00Z"});
}

}  // namespace
}  // namespace vornik::test
