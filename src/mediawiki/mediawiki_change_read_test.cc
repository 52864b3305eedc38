#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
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

const std::string CURSOR = "2026-12-15T03:38:00Z";

// The change list and the move log from `cursor`, then the mark the reader
// would hand for them.
Status read_recent_changes(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                           std::string_view cursor, const Emit& emit) {
  TRY_ASSIGN(ChangesRead read, read_changes(client, wiki, name_space, cursor, cursor, emit));
  return emit(MarkItem{std::move(read.newest)});
}

TEST(MediaWikiChangeRead, ActsOncePerPageByWhatTheWikiSaysNow) {
  FakeApi api;
  api.on(ask::changes(CURSOR), changes_answer({
                                   change("edit", 22, "2026-12-15T03:38:01Z"),
                                   change("edit", 22, "2026-12-15T03:38:02Z"),  // seen: no-op
                                   // created, then deleted within the window
                                   change("new", 47, "2026-12-15T03:38:02Z"),
                                   log_change(47, "2026-12-15T03:38:03Z", "delete", "delete"),
                                   log_change(46, "2026-12-15T03:38:03Z", "delete", "delete"),
                                   // an undeletion: same log type, but the page is back
                                   log_change(24, "2026-12-15T03:38:04Z", "delete", "restore"),
                                   // a log entry about no page still moves the mark
                                   log_change(0, "2026-12-15T03:38:09Z", "newusers", "create"),
                                   // a log row whose action was hidden names no page
                                   hidden_log_change(70, "2026-12-15T03:38:05Z"),
                                   log_change(45, "2026-12-15T03:38:05Z", "move", "move"),
                               }));
  // One request for the pages of the answer; the wiki lists them in page-id
  // order.
  const ApiAsk info = ask::page_info({22, 47, 46, 24, 45});
  api.on(info, pages_answer("[" + page_entry(22, "Mars", "2026-12-15T03:38:02Z") + "," +
                            page_entry(24, "Nemesis", "2026-12-10T00:00:00Z") + "," +
                            page_entry(45, "Voyager 1 (spacecraft)", "2026-12-15T03:38:05Z") + "," +
                            missing_entry(46) + "," + missing_entry(47) + "]"));
  api.on(ask::parse(22), parse_answer(22, "mars"));
  api.on(ask::parse(24), parse_answer(24, "nemesis"));
  api.on(ask::parse(45), parse_answer(45, "voyager"));

  InProcessRequests client = api.in_process();
  Recorder recorder;
  ASSERT_TRUE(read_recent_changes(client, api.wiki(), "0", CURSOR, recorder.emit()));
  EXPECT_EQ(api.asks(), (Asks{ask::changes(CURSOR), info, ask::parse(22), ask::parse(24),
                              ask::parse(45), ask::move_log(CURSOR)}));
  EXPECT_EQ(recorder.items,
            (Items{"page 22|Mars|2026-12-15T03:38:02Z|http://wiki.test/wiki/22|mars", "delete 47",
                   "delete 46",
                   "page 24|Nemesis|2026-12-10T00:00:00Z|http://wiki.test/wiki/24|"
                   "nemesis",
                   "page 45|Voyager 1 (spacecraft)|2026-12-15T03:38:05Z|"
                   "http://wiki.test/wiki/45|voyager",
                   "mark 2026-12-15T03:38:09Z"}));
}

// The page information of changed pages is asked 50 pages a request (api.php
// refuses more), in the order of the change list; the pages are handed in
// that order too, whatever order the wiki lists them in.
TEST(MediaWikiChangeRead, AsksPageInformationFiftyPagesARequest) {
  const std::string t = "2026-12-15T03:38:01Z";
  std::vector<std::string> changes;
  std::vector<long> first, second;
  // Ids 1000 down to 946: the change list's order is not the page-id order.
  for (long id = 1000; id > 945; --id) {
    changes.push_back(change("edit", id, t));
    (first.size() < 50 ? first : second).push_back(id);
  }
  FakeApi api;
  api.on(ask::changes(CURSOR), changes_answer(changes));
  Asks asks{ask::changes(CURSOR)};
  Items items;
  for (const std::vector<long>* ids : {&first, &second}) {
    std::string listed;
    for (auto id = ids->rbegin(); id != ids->rend(); ++id) {
      listed += (listed.empty() ? "" : ",") + page_entry(*id, "P", t);
    }
    api.on(ask::page_info(*ids), pages_answer("[" + listed + "]"));
    asks.push_back(ask::page_info(*ids));
    for (long id : *ids) {
      api.on(ask::parse(id), parse_answer(id, "x"));
      asks.push_back(ask::parse(id));
      items.push_back("page " + std::to_string(id));
    }
  }
  asks.push_back(ask::move_log(CURSOR));
  InProcessRequests client = api.in_process();
  Recorder recorder;
  ASSERT_TRUE(read_recent_changes(client, api.wiki(), "0", CURSOR, recorder.emit()));
  EXPECT_EQ(api.asks(), asks);
  ASSERT_EQ(recorder.items.size(), items.size() + 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(recorder.items[i].starts_with(items[i] + "|")) << recorder.items[i];
  }
}

// An answer cut by the wiki's result-size limit lists the pages past the cut
// without their address and goes on in `continue`; the pages are handed once
// the answers that complete them are merged. A page the wiki does not list
// at all fails the read: its change would be passed over.
TEST(MediaWikiChangeRead, PageInformationCutByTheResultSizeLimitIsMerged) {
  const std::string t = "2026-12-15T03:38:01Z";
  const ApiAsk info = ask::page_info({5, 3});
  const ApiAsk rest = info.continued({{"continue", "||revisions"}, {"incontinue", "0|Three"}});
  const std::string cut =
      "{\"continue\":{\"incontinue\":\"0|Three\",\"continue\":\"||revisions\"},"
      "\"query\":{\"pages\":[{\"pageid\":3,\"ns\":0,\"title\":\"Three\","
      "\"revisions\":[{\"timestamp\":\"" +
      t + "\"}]}," + page_entry(5, "Five", t) + "]}}";
  struct Case {
    const char* name;
    std::string first_answer;
    Items items;  // none: the read fails
  };
  const std::vector<Case> cases = {
      {"completed",
       cut,
       {"page 5|Five|" + t + "|http://wiki.test/wiki/5|x",
        "page 3|Three|" + t + "|http://wiki.test/wiki/3|x"}},
      {"a page not listed", pages_answer("[" + page_entry(5, "Five", t) + "]"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::changes(CURSOR), changes_answer({change("edit", 5, t), change("edit", 3, t)}));
    api.on(info, c.first_answer);
    api.on(rest, pages_answer("[" + page_entry(3, "Three", t) + "]"));
    api.on(ask::parse(5), parse_answer(5, "x"));
    api.on(ask::parse(3), parse_answer(3, "x"));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Status read = read_recent_changes(client, api.wiki(), "0", CURSOR, recorder.emit());
    if (c.items.empty()) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(),
                api.wiki() + "/api.php: the wiki's answer does not list the asked page 3");
      EXPECT_EQ(api.asks(), (Asks{ask::changes(CURSOR), info, ask::parse(5)}));
      continue;
    }
    ASSERT_TRUE(read);
    Items items = c.items;
    items.push_back("mark " + t);
    EXPECT_EQ(recorder.items, items);
    EXPECT_EQ(api.asks(), (Asks{ask::changes(CURSOR), info, rest, ask::parse(5), ask::parse(3),
                                ask::move_log(CURSOR)}));
  }
}

// `count` changes about no page; the last one at `last`, the others at
// `others`.
std::string batch(std::size_t count, const std::string& others, const std::string& last) {
  std::vector<std::string> changes;
  for (std::size_t i = 0; i < count; ++i) {
    changes.push_back(change("log", 0, i + 1 == count ? last : others));
  }
  return changes_answer(changes);
}

std::string with_continuation(const std::string& answer, const std::string& rccontinue) {
  return "{\"continue\":{\"rccontinue\":\"" + rccontinue + "\",\"continue\":\"-||\"}," +
         answer.substr(1);
}

const ApiAsk MOVES_FROM_T0 = ask::move_log("2026-01-01T00:00:00Z");

// The change list goes on exactly while the wiki's answer has `continue`,
// with every member of it: a full batch, and a short one the wiki's
// result-size limit cut, are continued; an answer without `continue` ends
// the list, however many rows it has.
TEST(MediaWikiChangeRead, TheChangeListGoesOnWhileTheWikiSaysContinue) {
  const std::string t0 = "2026-01-01T00:00:00Z";
  const std::string t7 = "2026-01-01T00:00:07Z";
  const std::string t9 = "2026-01-01T00:00:09Z";
  struct Case {
    const char* name;
    std::string first_batch;
    Asks asks;
    std::string mark;
  };
  const ApiAsk from_t0 = ask::changes(t0);
  const ApiAsk from_t0_continued = from_t0.after("20260101000007|565");
  const std::vector<Case> cases = {
      {"500, continued",
       with_continuation(batch(500, t0, t7), "20260101000007|565"),
       {from_t0, from_t0_continued, MOVES_FROM_T0},
       t9},
      {"500 in one second, continued",
       with_continuation(batch(500, t0, t0), "20260101000007|565"),
       {from_t0, from_t0_continued, MOVES_FROM_T0},
       t9},
      {"3, cut by the result-size limit",
       with_continuation(batch(3, t0, t7), "20260101000007|565"),
       {from_t0, from_t0_continued, MOVES_FROM_T0},
       t9},
      {"500, the end", batch(500, t0, t7), {from_t0, MOVES_FROM_T0}, t7},
      {"499, the end", batch(499, t0, t7), {from_t0, MOVES_FROM_T0}, t7},
      {"nothing since the cursor", changes_answer({}), {from_t0, MOVES_FROM_T0}, t0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(from_t0, c.first_batch);
    api.on(from_t0_continued, batch(3, t7, t9));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Status read = read_recent_changes(client, api.wiki(), "0", t0, recorder.emit());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(api.asks(), c.asks);
    EXPECT_EQ(recorder.items, Items{"mark " + c.mark});
  }
}

// A change list or move log whose continuation leads back to an address
// already asked ends the run before asking it again, without a mark.
TEST(MediaWikiChangeRead, AContinuationThatRepeatsEndsTheRun) {
  const std::string t0 = "2026-01-01T00:00:00Z";
  const ApiAsk from_t0 = ask::changes(t0);
  struct Case {
    const char* name;
    std::vector<std::pair<ApiAsk, std::string>> answers;  // in the order asked
    std::string value;
  };
  const std::vector<Case> cases = {
      {"rccontinue again",
       {{from_t0, with_continuation(batch(500, t0, t0), "A")},
        {from_t0.after("A"), with_continuation(batch(500, t0, t0), "A")}},
       "continue=-||&rccontinue=A"},
      {"rccontinue in a cycle",
       {{from_t0, with_continuation(batch(500, t0, t0), "A")},
        {from_t0.after("A"), with_continuation(batch(500, t0, t0), "B")},
        {from_t0.after("B"), with_continuation(batch(500, t0, t0), "A")}},
       "continue=-||&rccontinue=A"},
      {"lecontinue again",
       {{from_t0, changes_answer({})},
        {MOVES_FROM_T0, move_log_answer({}, "L")},
        {MOVES_FROM_T0.after("L"), move_log_answer({}, "L")}},
       "continue=-||&lecontinue=L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    Asks asks;
    for (const auto& [asked, answer] : c.answers) {
      api.on(asked, answer);
      asks.push_back(asked);
    }
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Status read = read_recent_changes(client, api.wiki(), "0", t0, recorder.emit());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), api.wiki() +
                                "/api.php: the wiki's answer repeats an earlier "
                                "continuation (" +
                                c.value + "); the read would never end");
    EXPECT_EQ(api.asks(), asks);
    EXPECT_TRUE(recorder.items.empty());
  }
}

TEST(MediaWikiChangeRead, FailureEndsTheReadWithoutMark) {
  struct Case {
    const char* name;
    std::string second_batch;
    int info_status;
    std::string error;  // "@" stands for the wiki address
  };
  const std::vector<Case> cases = {
      {"no change list", "{\"batchcomplete\":true,\"query\":{}}", 200,
       "@/api.php: the wiki's answer has no `query.recentchanges`"},
      {"change list not a list", "{\"query\":{\"recentchanges\":{\"0\":1}}}", 200,
       "@/api.php: the wiki's `query.recentchanges` is an object, where a list of changes "
       "stands"},
      {"page information fails", changes_answer({change("edit", 5, "2026-01-01T00:00:09Z")}), 500,
       "@/api.php: 500 {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    std::vector<std::string> first(499, change("log", 0, "2026-01-01T00:00:00Z"));
    first.push_back(change("edit", 4, "2026-01-01T00:00:07Z"));
    api.on(ask::changes("2026-01-01T00:00:00Z"), changes_answer(first, "20260101000007|9"));
    api.on(ask::page_info(4), pages_answer("[" + missing_entry(4) + "]"));
    api.on(ask::changes("2026-01-01T00:00:00Z").after("20260101000007|9"), c.second_batch);
    api.on(ask::page_info(5), "{}", c.info_status);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Status read =
        read_recent_changes(client, api.wiki(), "0", "2026-01-01T00:00:00Z", recorder.emit());
    ASSERT_FALSE(read);
    std::string expected = c.error;
    if (expected[0] == '@') expected = api.wiki() + expected.substr(1);
    EXPECT_EQ(read.error(), expected);
    // What was found before the failure stays handed; no mark follows.
    EXPECT_EQ(recorder.items, Items{"delete 4"});
  }
}

}  // namespace
}  // namespace vornik::test

namespace vornik::test {
namespace {

// The change list of namespace 0 does not tell of a page moved into it (its
// move is listed under the old namespace), nor of the redirect a move leaves
// behind; a page moved out of it is still listed there. The move log of all
// namespaces, read after the change list, tells of both.
TEST(MediaWikiChangeRead, FollowsMovesIntoAndOutOfTheNamespace) {
  const std::string t = "2026-12-15T03:38:";
  FakeApi api;
  api.on(ask::changes(CURSOR), changes_answer({log_change(50, t + "01Z", "move", "move", 500),
                                               // the same move as the log's entry 220: read once
                                               log_change(22, t + "02Z", "move", "move", 220)}));
  // Page 50 moved to User:50: handed as gone from the corpus.
  api.on(ask::page_info({50, 22}),
         pages_answer("[" + page_entry(22, "Mars", t + "02Z") +
                      ",{\"pageid\":50,\"ns\":2,\"title\":\"User:Fifty\"}]"));
  api.on(ask::parse(22), parse_answer(22, "mars"));
  const ApiAsk moves_continued = ask::move_log(CURSOR).after("20261215033802|91");
  api.on(ask::move_log(CURSOR),
         move_log_answer({move_entry(50, 0, 2, 62, t + "01Z"),  // out, redirect 62 left
                          move_entry(22, 0, 0, 0, t + "02Z")},  // within, no redirect
                         "20261215033802|91"));
  api.on(moves_continued,
         move_log_answer({move_entry(60, 2, 0, 63, t + "07Z"),     // in; 63 stays in ns 2
                          move_entry(64, 2, 4, 65, t + "08Z")}));  // elsewhere: nothing
  api.on(ask::page_info(62), pages_answer("[" + page_entry(62, "Fifty", t + "01Z") + "]"));
  api.on(ask::parse(62), parse_answer(62, "redirect"));
  api.on(ask::page_info(60), pages_answer("[" + page_entry(60, "Sixty", t + "07Z") + "]"));
  api.on(ask::parse(60), parse_answer(60, "sixty"));

  InProcessRequests client = api.in_process();
  Recorder recorder;
  ASSERT_TRUE(read_recent_changes(client, api.wiki(), "0", CURSOR, recorder.emit()));
  EXPECT_EQ(api.asks(), (Asks{ask::changes(CURSOR), ask::page_info({50, 22}), ask::parse(22),
                              ask::move_log(CURSOR), ask::page_info(62), ask::parse(62),
                              moves_continued, ask::page_info(60), ask::parse(60)}));
  EXPECT_EQ(recorder.items,
            (Items{"delete 50", "page 22|Mars|" + t + "02Z|http://wiki.test/wiki/22|mars",
                   "page 62|Fifty|" + t + "01Z|http://wiki.test/wiki/62|redirect",
                   "page 60|Sixty|" + t + "07Z|http://wiki.test/wiki/60|sixty",
                   // the moves' own times do not move the mark
                   "mark " + t + "02Z"}));
}

TEST(MediaWikiChangeRead, MoveLogWithoutListFails) {
  struct Case {
    std::string answer;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"{\"batchcomplete\":true}", "@/api.php: the wiki's answer has no `query`"},
      {"{\"query\":{\"logevents\":{}}}",
       "@/api.php: the wiki's `query.logevents` is an object, where a list of log entries "
       "stands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FakeApi api;
    api.on(ask::changes(CURSOR), changes_answer({}));
    api.on(ask::move_log(CURSOR), c.answer);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Status read = read_recent_changes(client, api.wiki(), "0", CURSOR, recorder.emit());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), api.wiki() + c.error.substr(1));
    EXPECT_TRUE(recorder.items.empty());
  }
}

// A long incremental read: a page read while working through one batch may
// change again before a later batch lists that change. The later change is at
// or after the newest time of the batch the page was read from, and the mark
// will pass it, so the page is read again; a change before that time was
// already there when the page was read.
TEST(MediaWikiChangeRead, APageChangedAfterItWasReadIsReadAgain) {
  const std::string t = "2026-12-15T03:38:";
  FakeApi api;
  std::vector<std::string> first;
  first.push_back(change("edit", 7, t + "01Z"));
  first.push_back(change("edit", 8, t + "02Z"));
  while (first.size() < 500) first.push_back(change("log", 0, t + "05Z"));
  const ApiAsk continued = ask::changes(CURSOR).after("20261215033805|600");
  api.on(ask::changes(CURSOR), changes_answer(first, "20261215033805|600"));
  api.on(continued, changes_answer({change("edit", 7, t + "04Z"),     // before 05: read already
                                    change("edit", 8, t + "06Z")}));  // after: read again
  api.on(ask::page_info({7, 8}), pages_answer("[" + page_entry(7, "T", t + "06Z") + "," +
                                              page_entry(8, "T", t + "06Z") + "]"));
  api.on(ask::page_info(8), pages_answer("[" + page_entry(8, "T", t + "06Z") + "]"));
  for (int id : {7, 8}) api.on(ask::parse(id), parse_answer(id, "x"));
  InProcessRequests client = api.in_process();
  Recorder recorder;
  ASSERT_TRUE(read_recent_changes(client, api.wiki(), "0", CURSOR, recorder.emit()));
  EXPECT_EQ(api.asks(),
            (Asks{ask::changes(CURSOR), ask::page_info({7, 8}), ask::parse(7), ask::parse(8),
                  continued, ask::page_info(8), ask::parse(8), ask::move_log(CURSOR)}));
  EXPECT_EQ(recorder.items.back(), "mark " + t + "06Z");
}

}  // namespace
}  // namespace vornik::test
