// The api.php addresses the MediaWiki reader asks, written out here and
// nowhere else, in the order reads ask them: a full read (the newest change,
// the listing, the listing continued after a result-size cut and by
// gapcontinue, the parses, the time of a revision parsed after an edit) and incremental reads with
// the re-render scan and without (the oldest change with the wiki's time, the change list with and
// without rccontinue, page information of several pages, also after a
// result-size cut, the move log with and without
// lecontinue). Every other test names requests by what they ask
// (tests/fakes/mediawiki_asks.h); the last test here checks that the fakes
// read each of these addresses as the ask it is.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Targets = std::vector<std::string>;

const std::string NEWEST =
    "/w/api.php?action=query&format=json&formatversion=2&list=recentchanges&rcdir=older"
    "&rclimit=1&rcprop=timestamp&curtimestamp=1";
const std::string LISTING =
    "/w/api.php?action=query&format=json&formatversion=2&generator=allpages&gapnamespace=0"
    "&gaplimit=500&prop=revisions|info&rvprop=timestamp|ids&inprop=url";
const std::string LISTING_AFTER_CUT =
    "/w/api.php?action=query&format=json&formatversion=2&generator=allpages&gapnamespace=0"
    "&gaplimit=500&prop=revisions|info&rvprop=timestamp|ids&inprop=url"
    "&continue=%7C%7Crevisions&incontinue=0%7CTwo%20%26%20a%2Fb";
const std::string LISTING_CONTINUED =
    "/w/api.php?action=query&format=json&formatversion=2&generator=allpages&gapnamespace=0"
    "&gaplimit=500&prop=revisions|info&rvprop=timestamp|ids&inprop=url"
    "&continue=gapcontinue%7C%7C&gapcontinue=Eris_%28dwarf%20planet%29%2Fa%3Ab%26c";
const std::string PARSE_1 =
    "/w/api.php?action=parse&format=json&formatversion=2&pageid=1&prop=text|revid";
const std::string PARSE_2 =
    "/w/api.php?action=parse&format=json&formatversion=2&pageid=2&prop=text|revid";
const std::string PARSE_3 =
    "/w/api.php?action=parse&format=json&formatversion=2&pageid=3&prop=text|revid";
const std::string OLDEST =
    "/w/api.php?action=query&format=json&formatversion=2&list=recentchanges&rcdir=newer"
    "&rclimit=1&rcprop=timestamp&curtimestamp=1";
const std::string CHANGES =
    "/w/api.php?action=query&format=json&formatversion=2&list=recentchanges&rcnamespace=0"
    "&rcstart=2026-12-15T10%3A00%3A00Z&rcdir=newer&rclimit=500"
    "&rcprop=title|ids|timestamp|loginfo&rctype=edit|new|log";
const std::string CHANGES_CONTINUED =
    "/w/api.php?action=query&format=json&formatversion=2&list=recentchanges&rcnamespace=0"
    "&rcstart=2026-12-15T10%3A00%3A00Z&rcdir=newer&rclimit=500"
    "&rcprop=title|ids|timestamp|loginfo&rctype=edit|new|log&continue=-%7C%7C&rccontinue="
    "20261215100000%7C600";
const std::string PAGE_INFO_7_5 =
    "/w/api.php?action=query&format=json&formatversion=2&pageids=7%7C5"
    "&prop=revisions|info&rvprop=timestamp|ids&inprop=url";
const std::string PAGE_INFO_7_5_AFTER_CUT =
    "/w/api.php?action=query&format=json&formatversion=2&pageids=7%7C5"
    "&prop=revisions|info&rvprop=timestamp|ids&inprop=url"
    "&continue=%7C%7Crevisions&incontinue=0%7CSeven";
const std::string PARSE_7 =
    "/w/api.php?action=parse&format=json&formatversion=2&pageid=7&prop=text|revid";
const std::string PARSE_5 =
    "/w/api.php?action=parse&format=json&formatversion=2&pageid=5&prop=text|revid";
const std::string MOVE_LOG =
    "/w/api.php?action=query&format=json&formatversion=2&list=logevents&letype=move"
    "&lestart=2026-12-15T10%3A00%3A00Z&ledir=newer&lelimit=500"
    "&leprop=ids|title|timestamp|details";
const std::string MOVE_LOG_CONTINUED =
    "/w/api.php?action=query&format=json&formatversion=2&list=logevents&letype=move"
    "&lestart=2026-12-15T10%3A00%3A00Z&ledir=newer&lelimit=500"
    "&leprop=ids|title|timestamp|details&continue=-%7C%7C&lecontinue=20261215100000%7C91";
const std::string REVISION_TIME_31 =
    "/w/api.php?action=query&format=json&formatversion=2&revids=31"
    "&prop=revisions&rvprop=timestamp|ids";
const std::string PARSE_6 =
    "/w/api.php?action=parse&format=json&formatversion=2&pageid=6&prop=text|revid";

const std::string C = "2026-12-15T10:00:00Z";  // the changes time of the cursor
const std::string A = "2026-12-15T10:30:00Z";  // its anchor

// Two listing batches; the first cut by the result-size limit, then asked
// again with its whole `continue`; the second after a gapcontinue that needs
// encoding. Page 3 was edited between its listing and its parse: the time
// of the revision rendered is asked.
void serve_full_read(FakeApi& api) {
  api.on(ask::listing(),
         "{\"continue\":{\"incontinue\":\"0|Two & a/b\",\"continue\":\"||revisions\"},"
         "\"query\":{\"pages\":[" +
             page_entry(1, "One", "2026-12-01T00:00:00Z") +
             ",{\"pageid\":2,\"ns\":0,\"title\":\"Two & a/b\"}]}}");
  api.on(ask::listing().continued({{"continue", "||revisions"}, {"incontinue", "0|Two & a/b"}}),
         pages_answer("[" + page_entry(2, "Two & a/b", "2026-12-02T00:00:00Z") + "]",
                      "Eris_(dwarf planet)/a:b&c"));
  api.on(ask::listing().after("Eris_(dwarf planet)/a:b&c"),
         pages_answer("[" +
                      listed_page({.id = 3,
                                   .title = "Three",
                                   .revision_time = "2026-12-03T00:00:00Z",
                                   .revision = 30,
                                   .touched = "",
                                   .url = "http://wiki.test/wiki/3"}) +
                      "]"));
  for (int id : {1, 2}) api.on(ask::parse(id), parse_answer(id, "x"));
  api.on(ask::parse(3), parse_answer(3, "x", "Three", 31));
  api.on(ask::revision_time(31), revision_time_answer(3, 31, "2026-12-03T00:00:05Z"));
}

TEST(MediaWikiRequests, AFullReadAsksTheseAddressesInOrder) {
  FakeApi api;
  serve_full_read(api);
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(api.targets(), (Targets{NEWEST, LISTING, LISTING_AFTER_CUT, PARSE_1, PARSE_2,
                                    LISTING_CONTINUED, PARSE_3, REVISION_TIME_31}));
}

// A change list whose first batch is full within one second (so the wiki's
// rccontinue goes on), a move log in two batches, and a page touched after
// the cursor's anchor.
void serve_incremental_read(FakeApi& api) {
  std::string oldest = changes_answer({change_time("new", "2026-12-01T00:00:00Z")});
  api.on(ask::oldest_change(), with_wiki_time(oldest, "2026-12-15T12:00:00Z"));
  std::vector<std::string> batch{change("edit", 7, C), change("edit", 5, C)};
  while (batch.size() < 500) batch.push_back(change("log", 0, C));
  api.on(ask::changes(C), changes_answer(batch, "20261215100000|600"));
  api.on(ask::changes(C).after("20261215100000|600"), changes_answer({}));
  // The page information of both changed pages in one request, cut by the
  // wiki's result-size limit.
  api.on(ask::page_info({7, 5}),
         "{\"continue\":{\"incontinue\":\"0|Seven\",\"continue\":\"||revisions\"},"
         "\"query\":{\"pages\":[" +
             page_entry(5, "Five", C) + ",{\"pageid\":7,\"ns\":0,\"title\":\"Seven\"}]}}");
  api.on(ask::page_info({7, 5}).continued({{"continue", "||revisions"}, {"incontinue", "0|Seven"}}),
         pages_answer("[" + page_entry(7, "Seven", C) + "]"));
  api.on(ask::parse(7), parse_answer(7, "x"));
  api.on(ask::parse(5), parse_answer(5, "x"));
  api.on(ask::move_log(C), move_log_answer({}, "20261215100000|91"));
  api.on(ask::move_log(C).after("20261215100000|91"), move_log_answer({}));
  api.on(ask::listing(), pages_answer("[" + page_entry(6, "Six", C, "2026-12-15T11:30:00Z") + "]"));
  api.on(ask::parse(6), parse_answer(6, "x"));
}

TEST(MediaWikiRequests, AnIncrementalReadAsksTheseAddressesInOrder) {
  struct Case {
    const char* name;
    Rerenders rerenders;
    Targets targets;
  };
  const std::vector<Case> cases = {
      {"with the re-render scan",
       Rerenders::read,
       {OLDEST, CHANGES, PAGE_INFO_7_5, PAGE_INFO_7_5_AFTER_CUT, PARSE_7, PARSE_5,
        CHANGES_CONTINUED, MOVE_LOG, MOVE_LOG_CONTINUED, LISTING, PARSE_6}},
      {"without it",
       Rerenders::ignore,
       {OLDEST, CHANGES, PAGE_INFO_7_5, PAGE_INFO_7_5_AFTER_CUT, PARSE_7, PARSE_5,
        CHANGES_CONTINUED, MOVE_LOG, MOVE_LOG_CONTINUED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    serve_incremental_read(api);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = c.rerenders},
                       C + "|" + A, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(api.targets(), c.targets);
  }
}

TEST(MediaWikiRequests, TheFakesReadEachAddressAsTheAskItIs) {
  const std::vector<std::pair<std::string, ApiAsk>> cases = {
      {NEWEST, ask::newest_change()},
      {LISTING, ask::listing()},
      {LISTING_AFTER_CUT,
       ask::listing().continued({{"continue", "||revisions"}, {"incontinue", "0|Two & a/b"}})},
      {LISTING_CONTINUED, ask::listing().after("Eris_(dwarf planet)/a:b&c")},
      {PARSE_1, ask::parse(1)},
      {REVISION_TIME_31, ask::revision_time(31)},
      {OLDEST, ask::oldest_change()},
      {CHANGES, ask::changes(C)},
      {CHANGES_CONTINUED, ask::changes(C).after("20261215100000|600")},
      {PAGE_INFO_7_5, ask::page_info({7, 5})},
      {PAGE_INFO_7_5_AFTER_CUT,
       ask::page_info({7, 5}).continued({{"continue", "||revisions"}, {"incontinue", "0|Seven"}})},
      {MOVE_LOG, ask::move_log(C)},
      {MOVE_LOG_CONTINUED, ask::move_log(C).after("20261215100000|91")},
  };
  for (const auto& [target, asked] : cases) {
    EXPECT_EQ(ask_of(parse_request_target(target)), asked) << target;
  }
}

}  // namespace
}  // namespace vornik::test
