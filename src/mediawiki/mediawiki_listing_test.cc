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

std::string page_item(int id, const std::string& title, const std::string& time) {
  return "page " + std::to_string(id) + "|" + title + "|" + time + "|http://wiki.test/wiki/" +
         std::to_string(id) + "|p" + std::to_string(id);
}

void serve_parses(FakeApi& api, std::initializer_list<int> ids) {
  for (int id : ids) {
    api.on(ask::parse(id), parse_answer(id, "p" + std::to_string(id)));
  }
}

// A listing whose continuation leads back to an address already asked would
// go round for ever, handing the same pages each turn: it ends the run
// instead, before the request is sent again, and without a mark.
TEST(MediaWikiListing, AContinuationThatRepeatsEndsTheRun) {
  struct Case {
    const char* name;
    std::string second_continuation;  // of the answer to the listing after B
    Asks asks;                        // after the newest change
    std::string value;                // shown in the failure
  };
  const ApiAsk after_b = ask::listing().after("B");
  const ApiAsk after_c = ask::listing().after("C");
  const std::vector<Case> cases = {
      {"the same value again",
       "B",
       {ask::listing(), ask::parse(1), after_b, ask::parse(2)},
       "continue=gapcontinue||&gapcontinue=B"},
      {"a cycle of two",
       "C",
       {ask::listing(), ask::parse(1), after_b, ask::parse(2), after_c, ask::parse(3)},
       "continue=gapcontinue||&gapcontinue=B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::listing(),
           pages_answer("[" + page_entry(1, "A", "2026-12-01T00:00:00Z") + "]", "B"));
    api.on(after_b, pages_answer("[" + page_entry(2, "B", "2026-12-02T00:00:00Z") + "]",
                                 c.second_continuation));
    api.on(after_c, pages_answer("[" + page_entry(3, "C", "2026-12-03T00:00:00Z") + "]", "B"));
    serve_parses(api, {1, 2, 3});
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), api.wiki() +
                                   "/api.php: the wiki's answer repeats an earlier "
                                   "continuation (" +
                                   c.value + "); the read would never end");
    Asks asks{ask::newest_change()};
    asks.insert(asks.end(), c.asks.begin(), c.asks.end());
    EXPECT_EQ(api.asks(), asks);
    for (const std::string& item : recorder.items) EXPECT_FALSE(item.starts_with("mark"));
  }
}

// MediaWiki cuts an answer larger than its result-size limit: the pages past
// the cut lack their information (`fullurl`, `touched`), there is no
// `batchcomplete`, and `continue` goes on with `incontinue` instead of the
// next pages. The listing is asked again with every member of `continue`,
// the entries are merged by page id, and the read goes on to the next pages
// once the wiki says the batch is complete.
TEST(MediaWikiListing, AListingCutByTheResultSizeLimitIsReadWhole) {
  FakeApi api;
  api.on(ask::listing(),
         "{\"continue\":{\"incontinue\":\"0|Two\",\"continue\":\"||revisions\"},"
         "\"warnings\":{\"result\":{\"warnings\":\"This result was truncated.\"}},"
         "\"query\":{\"pages\":[" +
             page_entry(1, "One", "2026-12-01T00:00:00Z") +
             ",{\"pageid\":2,\"ns\":0,\"title\":\"Two\",\"revisions\":[{\"timestamp\":"
             "\"2026-12-02T00:00:00Z\"}]}]}}");
  const ApiAsk cut_continued =
      ask::listing().continued({{"continue", "||revisions"}, {"incontinue", "0|Two"}});
  api.on(cut_continued,
         "{\"batchcomplete\":true,\"continue\":{\"gapcontinue\":\"Three\","
         "\"continue\":\"gapcontinue||\"},\"query\":{\"pages\":["
         "{\"pageid\":1,\"ns\":0,\"title\":\"One\"},"
         "{\"pageid\":2,\"ns\":0,\"title\":\"Two\",\"touched\":\"2026-12-02T00:00:00Z\","
         "\"fullurl\":\"http://wiki.test/wiki/2\"}]}}");
  api.on(ask::listing().after("Three"),
         pages_answer("[" + page_entry(3, "Three", "2026-12-03T00:00:00Z") + "]"));
  serve_parses(api, {1, 2, 3});
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->complete);
  EXPECT_EQ(api.asks(), (Asks{ask::newest_change(), ask::listing(), cut_continued, ask::parse(1),
                              ask::parse(2), ask::listing().after("Three"), ask::parse(3)}));
  EXPECT_EQ(recorder.items,
            (Items{page_item(1, "One", "2026-12-01T00:00:00Z"),
                   page_item(2, "Two", "2026-12-02T00:00:00Z"),
                   page_item(3, "Three", "2026-12-03T00:00:00Z"), "mark 2026-12-03T00:00:00Z"}));

  // A cut whose continuation brings nothing more fails rather than looping.
  FakeApi stuck;
  std::string cut =
      "{\"continue\":{\"incontinue\":\"0|One\",\"continue\":\"||revisions\"},"
      "\"query\":{\"pages\":[{\"pageid\":1,\"ns\":0,\"title\":\"One\"}]}}";
  stuck.on(ask::listing(), cut);
  stuck.on(ask::listing().continued({{"continue", "||revisions"}, {"incontinue", "0|One"}}), cut);
  InProcessRequests stuck_client = stuck.in_process();
  Result<ReadOutcome> failed = read_mediawiki(stuck_client, MediaWikiSettings{.url = stuck.wiki()},
                                              std::nullopt, recorder.emit());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            stuck.wiki() +
                "/api.php: the wiki's answer leaves its batch incomplete and completes none of "
                "the 1 pages held from its earlier answers; the read would never end");
}

}  // namespace
}  // namespace vornik::test
