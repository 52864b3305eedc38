// The values a MediaWiki read decides on, checked against what it asked:
// ids and namespaces as whole numbers however they are written, entries the
// request cannot have, the wiki's continuation, and the revision a doc's
// time belongs to.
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

const std::string T1 = "2026-12-01T00:00:00Z";
const std::string CURSOR = "2026-12-15T03:38:00Z";
const std::string PAGE_1 = "page 1|One|" + T1 + "|http://wiki.test/wiki/1|p1";

// `expected` with "@" standing for the wiki's api.php.
std::string with_wiki(const std::string& expected, const FakeApi& api) {
  if (expected.empty() || expected[0] != '@') return expected;
  return api.wiki() + "/api.php" + expected.substr(1);
}

// A listing answer of one entry, its id and namespace written as given.
std::string listing_of(const std::string& pageid, const std::string& ns,
                       const std::string& top = "\"batchcomplete\":true") {
  return "{" + top + ",\"query\":{\"pages\":[{\"pageid\":" + pageid + ",\"ns\":" + ns +
         ",\"title\":\"One\",\"revisions\":[{\"timestamp\":\"" + T1 +
         "\"}],\"fullurl\":\"http://wiki.test/wiki/1\"}]}}";
}

Result<ReadOutcome> full_read(FakeApi& api, Recorder& recorder) {
  InProcessRequests client = api.in_process();
  return read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt,
                        recorder.emit());
}

// The change list and the move log from CURSOR, then their mark.
Status read_recent_changes(FakeApi& api, Recorder& recorder) {
  InProcessRequests client = api.in_process();
  Emit emit = recorder.emit();
  TRY_ASSIGN(ChangesRead read, read_changes(client, api.wiki(), "0", CURSOR, CURSOR, emit));
  return emit(MarkItem{std::move(read.newest)});
}

TEST(MediaWikiValues, IdsAndNamespacesAreWholeNumbersHoweverWritten) {
  struct Case {
    std::string pageid;
    std::string ns;
    std::string error;  // "" when page 1 is handed
  };
  const std::string whole = ", where a whole number from 0 to 2^53 stands";
  const std::vector<Case> cases = {
      {"1", "0", ""},
      // As a re-encoding proxy or library writes them: the same numbers.
      {"1.0", "0.0", ""},
      {"1e0", "-0", ""},
      {"0.1e1", "0e5", ""},
      {"1", "0.5", "@: the wiki's `query.pages.0.ns` is 0.5" + whole},
      {"-1", "0", "@: the wiki's `query.pages.0.pageid` is -1" + whole},
      {"9007199254740993", "0", "@: the wiki's `query.pages.0.pageid` is 9007199254740993" + whole},
      {"1e300", "0", "@: the wiki's `query.pages.0.pageid` is 1e+300" + whole},
      {"\"1\"", "0", "@: the wiki's `query.pages.0.pageid` is a string" + whole},
      // MediaWiki lists only the namespace asked.
      {"1", "4", "@: the wiki's `query.pages.0.ns` is 4, not the namespace asked (0)"},
      {"1", "4.0", "@: the wiki's `query.pages.0.ns` is 4, not the namespace asked (0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageid + " " + c.ns);
    FakeApi api;
    api.on(ask::listing(), listing_of(c.pageid, c.ns));
    api.on(ask::parse(1), parse_answer(1, "p1"));
    Recorder recorder;
    Result<ReadOutcome> outcome = full_read(api, recorder);
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_EQ(recorder.items, (Items{PAGE_1, "mark " + T1}));
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), with_wiki(c.error, api));
      EXPECT_TRUE(recorder.items.empty());
    }
  }
}

// A changed page's information, its parse, and the change rows: what the
// wiki says of the page asked, compared as whole numbers.
TEST(MediaWikiValues, AnAnswerAboutAnotherPageOrNamespaceFailsTheRun) {
  struct Case {
    const char* name;
    std::string changes;  // the change list from CURSOR
    std::string info;     // page 5's information
    std::string parse;    // page 5's parse
    std::string error;    // "" when the read succeeds with `items`
    Items items;
  };
  const std::string t = "2026-12-15T03:39:00Z";
  const std::string edit_5 = changes_answer({change("edit", 5, t)});
  const std::string page_5 = "page 5|Five|" + t + "|http://wiki.test/wiki/5|p5";
  const std::string info_of = "{\"batchcomplete\":true,\"query\":{\"pages\":[{\"pageid\":";
  const std::string rest = ",\"title\":\"Five\",\"revisions\":[{\"timestamp\":\"" + t +
                           "\"}],\"fullurl\":\"http://wiki.test/wiki/5\"}]}}";
  const std::string parse_5 = parse_answer(5, "p5");
  const std::vector<Case> cases = {
      {"namespace 0.0", edit_5, info_of + "5.0,\"ns\":0.0" + rest, parse_5, "",
       Items{page_5, "mark " + t}},
      {"`missing` false", edit_5, info_of + "5,\"missing\":false,\"ns\":0" + rest, parse_5, "",
       Items{page_5, "mark " + t}},
      // Moved out of the corpus.
      {"another namespace", edit_5, info_of + "5,\"ns\":4" + rest, parse_5, "",
       Items{"delete 5", "mark " + t}},
      {"another page's information", edit_5, info_of + "6,\"ns\":0" + rest, parse_5,
       "@: the wiki's answer does not list the asked page 5", Items{}},
      {"another page's parse", edit_5, info_of + "5,\"ns\":0" + rest, parse_answer(6, "p6"),
       "@: the wiki's answer is about page 6, not the asked page 5", Items{}},
      {"a change row of another namespace",
       changes_answer(
           {change_row({.type = "edit", .ns = 4, .title = "P", .page_id = 5, .timestamp = t})}),
       "", "", "@: the wiki's `query.recentchanges.0.ns` is 4, not the namespace asked (0)",
       Items{}},
      // A row whose action is hidden names no page and no namespace: only
      // its time counts.
      {"a hidden row", changes_answer({hidden_log_change(8, t)}), "", "", "", Items{"mark " + t}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::changes(CURSOR), c.changes);
    api.on(ask::page_info(5), c.info);
    api.on(ask::parse(5), c.parse);
    Recorder recorder;
    Status read = read_recent_changes(api, recorder);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error();
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), with_wiki(c.error, api));
    }
    EXPECT_EQ(recorder.items, c.items);
  }
}

// The move log is read over every namespace: its rows are not checked
// against the corpus's namespace.
TEST(MediaWikiValues, TheMoveLogIsOfEveryNamespace) {
  FakeApi api;
  api.on(ask::changes(CURSOR), changes_answer({}));
  api.on(ask::move_log(CURSOR), move_log_answer({move_entry(7, 4, 2, 0, "2026-12-15T03:39:00Z")}));
  Recorder recorder;
  Status read = read_recent_changes(api, recorder);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(recorder.items, Items{"mark " + CURSOR});
}

// Every walk goes on while the answer has `continue`, with every member of
// it, and only an answer without it ends the walk; a `continue` that holds
// nothing the request goes on with fails.
TEST(MediaWikiValues, AListingGoesOnWhileTheWikiSaysContinue) {
  struct Case {
    const char* name;
    std::string first;  // the first listing answer's members before `query`
    Parameters sent;    // what the second listing then sends
    std::string error;
  };
  const std::string none =
      "@: the wiki's `continue` holds none of `gapcontinue`, `incontinue` or `rvcontinue`, which "
      "this request goes on with: the read cannot tell where the wiki goes on";
  const std::vector<Case> cases = {
      // A complete batch whose `continue` goes on with a property, not the
      // next pages.
      {"rvcontinue",
       "\"batchcomplete\":true,\"continue\":{\"rvcontinue\":\"5|9\",\"continue\":\"||\"}",
       {{"continue", "||"}, {"rvcontinue", "5|9"}},
       ""},
      {"gapcontinue without `continue`",
       "\"batchcomplete\":true,\"continue\":{\"gapcontinue\":\"B\"}",
       {{"gapcontinue", "B"}},
       ""},
      {"empty", "\"batchcomplete\":true,\"continue\":{}", {}, none},
      {"another module's",
       "\"batchcomplete\":true,\"continue\":{\"apcontinue\":\"B\",\"continue\":\"-||\"}",
       {},
       none},
      {"`continue` alone",
       "\"batchcomplete\":true,\"continue\":{\"continue\":\"gapcontinue||\"}",
       {},
       none},
      // `batchcomplete` counts only when true; an incomplete batch must go on.
      {"batchcomplete false, no continue",
       "\"batchcomplete\":false",
       {},
       "@: the wiki's answer has neither `continue` nor `batchcomplete`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::listing(), listing_of("1", "0", c.first));
    if (c.error.empty()) api.on(ask::listing().continued(c.sent), empty_listing_answer());
    api.on(ask::parse(1), parse_answer(1, "p1"));
    Recorder recorder;
    Result<ReadOutcome> outcome = full_read(api, recorder);
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_EQ(api.asks(), (Asks{ask::newest_change(), ask::listing(), ask::parse(1),
                                  ask::listing().continued(c.sent)}));
      EXPECT_EQ(recorder.items, (Items{PAGE_1, "mark " + T1}));
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), with_wiki(c.error, api));
      for (const std::string& item : recorder.items) EXPECT_FALSE(item.starts_with("mark"));
    }
  }
}

TEST(MediaWikiValues, ListsGoOnWhileTheWikiSaysContinue) {
  FakeApi api;
  const std::string t = "2026-12-15T03:39:00Z";
  // A short batch the wiki's result-size limit cut is continued too.
  api.on(ask::changes(CURSOR), changes_answer({change("edit", 0, t)}, "20261215033900|7"));
  api.on(ask::changes(CURSOR).after("20261215033900|7"),
         "{\"batchcomplete\":true,\"continue\":{\"continue\":\"-||\"},\"query\":"
         "{\"recentchanges\":[]}}");
  Recorder recorder;
  Status read = read_recent_changes(api, recorder);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), api.wiki() +
                              "/api.php: the wiki's `continue` holds none of `rccontinue`, which "
                              "this request goes on with: the read cannot tell where the wiki "
                              "goes on");
  EXPECT_EQ(api.asks(),
            (Asks{ask::changes(CURSOR), ask::changes(CURSOR).after("20261215033900|7")}));
}

// Page information cut by the wiki's result-size limit is asked again with
// its `continue` and merged, as a listing is.
TEST(MediaWikiValues, PageInformationGoesOnWhileTheWikiSaysContinue) {
  FakeApi api;
  const std::string t = "2026-12-15T03:39:00Z";
  api.on(ask::changes(CURSOR), changes_answer({change("edit", 5, t)}));
  api.on(ask::page_info(5),
         "{\"continue\":{\"incontinue\":\"5\",\"continue\":\"||revisions\"},\"query\":{\"pages\":"
         "[{\"pageid\":5,\"ns\":0,\"title\":\"Five\",\"revisions\":[{\"timestamp\":\"" +
             t + "\"}]}]}}");
  const ApiAsk continued =
      ask::page_info(5).continued({{"continue", "||revisions"}, {"incontinue", "5"}});
  api.on(continued,
         "{\"batchcomplete\":true,\"query\":{\"pages\":[{\"pageid\":5,\"ns\":0,\"title\":\"Five\","
         "\"fullurl\":\"http://wiki.test/wiki/5\"}]}}");
  api.on(ask::parse(5), parse_answer(5, "p5"));
  Recorder recorder;
  Status read = read_recent_changes(api, recorder);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(api.asks(), (Asks{ask::changes(CURSOR), ask::page_info(5), continued, ask::parse(5),
                              ask::move_log(CURSOR)}));
  EXPECT_EQ(recorder.items,
            (Items{"page 5|Five|" + t + "|http://wiki.test/wiki/5|p5", "mark " + t}));

  // An incomplete answer that does not go on.
  api.on(continued,
         "{\"batchcomplete\":false,\"query\":{\"pages\":[{\"pageid\":5,\"ns\":0,\"title\":"
         "\"Five\",\"fullurl\":\"http://wiki.test/wiki/5\"}]}}");
  Recorder second;
  Status failed = read_recent_changes(api, second);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), api.wiki() +
                                "/api.php: the wiki's answer leaves its batch incomplete (no "
                                "`batchcomplete`) and has no `continue`: the rest of its pages' "
                                "information never comes");
}

// A batch the wiki never completes is not kept for ever: an answer of it
// that completes none of the pages held fails, and so does a batch grown
// past 25,000 pages, however each answer adds to it.
TEST(MediaWikiValues, ABatchThatNeverCompletesFails) {
  auto entry = [](long id, bool with_url) {
    return "{\"pageid\":" + std::to_string(id) + ",\"ns\":0,\"title\":\"P\"" +
           (with_url ? ",\"fullurl\":\"u\"" : "") + "}";
  };
  auto cut = [](const std::string& pages, int next) {
    return "{\"continue\":{\"rvcontinue\":\"" + std::to_string(next) +
           "\",\"continue\":\"||\"},\"query\":{\"pages\":[" + pages + "]}}";
  };
  auto continued = [](int n) {
    return ask::listing().continued({{"continue", "||"}, {"rvcontinue", std::to_string(n)}});
  };
  {
    FakeApi api;
    api.on(ask::listing(), cut(entry(1, false), 1));
    api.on(continued(1), cut(entry(2, false), 2));  // new pages only
    Recorder recorder;
    Result<ReadOutcome> outcome = full_read(api, recorder);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), api.wiki() +
                                   "/api.php: the wiki's answer leaves its batch incomplete and "
                                   "completes none of the 2 pages held from its earlier answers; "
                                   "the read would never end");
  }
  {
    // Each answer completes one page held and adds 1,000 more.
    FakeApi api;
    long next_id = 1;
    for (int n = 0; n <= 30; ++n) {
      std::string pages = n == 0 ? "" : entry(n * 1000 - 999, true) + ",";
      for (int i = 0; i < 1000; ++i) {
        pages += entry(next_id++, false) + (i + 1 < 1000 ? "," : "");
      }
      api.on(n == 0 ? ask::listing() : continued(n), cut(pages, n + 1));
    }
    Recorder recorder;
    Result<ReadOutcome> outcome = full_read(api, recorder);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), api.wiki() +
                                   "/api.php: the wiki's batch holds more than 25000 pages without "
                                   "being complete");
    EXPECT_TRUE(recorder.items.empty());
  }
}

// A doc carries the text of one revision and that revision's time: a page
// edited between its listing and its parse is handed with the time of the
// revision rendered.
TEST(MediaWikiValues, ADocCarriesTheTimeOfTheRevisionItsTextIs) {
  struct Case {
    const char* name;
    long rendered;         // the parse's `revid`; 0: none given
    std::string revision;  // the answer about revision 8
    std::string error;     // "" when the read hands `time`
    std::string time;
    Asks asks;  // after the parse
  };
  const std::string t8 = "2026-12-02T00:00:00Z";
  const std::vector<Case> cases = {
      {"the listed revision", 7, "", "", T1, {}},
      {"no revision said", 0, "", "", T1, {}},
      {"a later one", 8, revision_time_answer(1, 8, t8), "", t8, {ask::revision_time(8)}},
      {"a revision of another page",
       8,
       revision_time_answer(2, 8, t8),
       "@: the wiki's answer is about page 2, not the asked page 1",
       "",
       {ask::revision_time(8)}},
      {"another revision",
       8,
       revision_time_answer(1, 9, t8),
       "@: the wiki's answer does not list the asked revision 8",
       "",
       {ask::revision_time(8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::listing(), pages_answer("[" +
                                        listed_page({.id = 1,
                                                     .title = "One",
                                                     .revision_time = T1,
                                                     .revision = 7,
                                                     .touched = "",
                                                     .url = "http://wiki.test/wiki/1"}) +
                                        "]"));
    api.on(ask::parse(1), parse_answer(1, "p1", "One", c.rendered));
    api.on(ask::revision_time(8), c.revision);
    Recorder recorder;
    Result<ReadOutcome> outcome = full_read(api, recorder);
    Asks asks{ask::newest_change(), ask::listing(), ask::parse(1)};
    asks.insert(asks.end(), c.asks.begin(), c.asks.end());
    EXPECT_EQ(api.asks(), asks);
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << outcome.error();
      Items items{"mark " + T1};
      if (!c.time.empty()) {
        items.insert(items.begin(), "page 1|One|" + c.time + "|http://wiki.test/wiki/1|p1");
      }
      EXPECT_EQ(recorder.items, items);
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), with_wiki(c.error, api));
      EXPECT_TRUE(recorder.items.empty());
    }
  }
}

}  // namespace
}  // namespace vornik::test
