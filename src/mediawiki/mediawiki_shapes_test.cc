/*
 * Tests the answer shapes directly and through the reader. Recorded and handwritten answers are
 * first checked against their declarations, which must accept them. Malformed listings are then
 * served to a full read, and answers about one page to an incremental read, to see that a bad
 * answer ends the run with an exact message. The recorder holds what the run handed over, which
 * shows that a failed run emits neither a page nor a mark.
 */
#include "src/mediawiki/mediawiki_shapes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_reader.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Items = std::vector<std::string>;

// A file that cannot be opened gives an empty string and no error, so the caller must check for
// that. Binary mode keeps the bytes as they were recorded.
std::string sample(const std::string& name) {
  std::ifstream in(std::string(VORNIK_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every answer a real MediaWiki 1.39 gave to the reader's requests, and the
// real forms that are in no sample, match their declarations.
TEST(MediaWikiShapes, RealAnswersMatch) {
  struct Case {
    std::string name;
    std::string answer;
    // A reference is enough, since the shapes are constants that live as long as the program.
    const Shape& shape;
  };
  const std::vector<Case> cases = {
      {"allpages-bulk-gaplimit500.json", sample("allpages-bulk-gaplimit500.json"), LISTING_ANSWER},
      {"allpages-gaplimit5.json", sample("allpages-gaplimit5.json"), LISTING_ANSWER},
      {"allpages-gaplimit5-next.json", sample("allpages-gaplimit5-next.json"), LISTING_ANSWER},
      {"allpages-gaplimit500.json", sample("allpages-gaplimit500.json"), LISTING_ANSWER},
      // Cut by the result-size limit: no `batchcomplete`, entries past the
      // cut without their information.
      {"allpages-result-size-4000.json", sample("allpages-result-size-4000.json"), LISTING_ANSWER},
      {"pageids-deleted.json", sample("pageids-deleted.json"), PAGE_INFO_ANSWER},
      {"pageids-deleted-in-round1.json", sample("pageids-deleted-in-round1.json"),
       PAGE_INFO_ANSWER},
      {"pageids-existing.json", sample("pageids-existing.json"), PAGE_INFO_ANSWER},
      {"pageids-mixed.json", sample("pageids-mixed.json"), PAGE_INFO_ANSWER},
      {"parse-earth.json", sample("parse-earth.json"), PARSE_ANSWER},
      {"parse-redirect-planet.json", sample("parse-redirect-planet.json"), PARSE_ANSWER},
      {"parse-solar-system.json", sample("parse-solar-system.json"), PARSE_ANSWER},
      {"private-bearer.json", sample("private-bearer.json"), LISTING_ANSWER},
      {"rc-oldest.json", sample("rc-oldest.json"), FIRST_CHANGE_ANSWER},
      {"rc-oldest-after-trim.json", sample("rc-oldest-after-trim.json"), FIRST_CHANGE_ANSWER},
      {"rc-ns0-all.json", sample("rc-ns0-all.json"), CHANGES_ANSWER},
      {"rc-ns0-bulk.json", sample("rc-ns0-bulk.json"), CHANGES_ANSWER},
      {"rc-ns0-since-round1.json", sample("rc-ns0-since-round1.json"), CHANGES_ANSWER},
      {"rc-ns0-since-round1-after-trim.json", sample("rc-ns0-since-round1-after-trim.json"),
       CHANGES_ANSWER},
      {"rc-ns0-since-round2.json", sample("rc-ns0-since-round2.json"), CHANGES_ANSWER},
      {"the wiki's clock and members nobody reads",
       R"({"curtimestamp":"2026-12-15T04:00:00Z","servedby":"mw1","limits":{"recentchanges":500},
           "warnings":{"main":{"warnings":"x"}},"batchcomplete":true,
           "query":{"recentchanges":[{"type":"edit","timestamp":"2026-12-15T03:38:01Z"}]}})",
       FIRST_CHANGE_ANSWER},
      // ApiQueryRecentChanges: a log row whose action was hidden has no
      // page, title or log type; rcnamespace does not filter it out.
      {"a change row whose action was hidden",
       R"({"batchcomplete":true,"query":{"recentchanges":[
           {"type":"log","actionhidden":true,"rcid":70,"timestamp":"2026-12-15T03:38:05Z"},
           {"type":"log","ns":0,"title":"T","pageid":0,"revid":0,"old_revid":0,"rcid":71,
            "timestamp":"2026-12-15T03:38:06Z","logid":12,"logtype":"newusers",
            "logaction":"create","logparams":{}}]}})",
       CHANGES_ANSWER},
      // ApiQueryLogEvents: the same in the move log.
      {"a move-log row whose action was hidden",
       R"({"batchcomplete":true,"continue":{"lecontinue":"20261215033805|13","continue":"-||"},
           "query":{"logevents":[
           {"logid":13,"actionhidden":true,"type":"move","action":"move",
            "timestamp":"2026-12-15T03:38:05Z"},
           {"logid":14,"ns":0,"title":"Old","pageid":0,"logpage":45,
            "params":{"target_ns":0,"target_title":"New","suppressredirect":true},
            "type":"move","action":"move","timestamp":"2026-12-15T03:38:06Z"}]}})",
       MOVE_LOG_ANSWER},
      {"an empty namespace", R"({"batchcomplete":true})", LISTING_ANSWER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Catches a sample that is absent or unreadable, which would otherwise show up as a JSON
    // error. A failed ASSERT leaves the whole test, so the cases after it do not run.
    ASSERT_FALSE(c.answer.empty());
    Result<JsonValue> answer = parse_json(c.answer);
    // The answer is dereferenced below, which is allowed only when parsing succeeded.
    ASSERT_TRUE(answer) << answer.error();
    Status checked = check_shape(*answer, c.shape, "http://w/api.php");
    EXPECT_TRUE(checked) << checked.error();
  }
}

// A listing answer of another shape, or one whose continuation is of
// another kind, fails the full read: read as "no pages" or "no more", the
// run would end complete with pages left out. No mark follows.
TEST(MediaWikiShapes, AListingOfAnotherShapeFailsTheFullRead) {
  struct Case {
    const char* name;
    std::string answer;
    std::string error;  // after "{wiki}/api.php: the wiki's "
  };
  // A well-formed entry, so that in the `continue` cases nothing but the continuation is at fault.
  const std::string one = page_entry(1, "One", "2026-12-02T00:00:00Z");
  // The flag decides which fault is reported. {"query":{}} fails at the top, where neither
  // `continue` nor `batchcomplete` stands, before `query` is looked into; with `batchcomplete`
  // true the check goes down and finds `query.pages` absent. Members that are not declared, such
  // as `allpages`, pass without a message, so that case reports the absent `pages` instead. In a
  // path, a list entry is named by its index and an object's member by its key.
  const std::vector<Case> cases = {
      {"no pages in query", R"({"query":{}})", "answer has neither `continue` nor `batchcomplete`"},
      {"no pages in a complete query", R"({"batchcomplete":true,"query":{}})",
       "answer has no `query.pages`"},
      {"query a number", R"({"batchcomplete":true,"query":5})",
       "`query` is a number, where an object stands"},
      {"pages without batchcomplete or continuation", R"({"query":{"pages":[]}})",
       "answer has neither `continue` nor `batchcomplete`"},
      {"pages holding numbers", R"({"batchcomplete":true,"query":{"pages":{"1":7}}})",
       "`query.pages.1` is a number, where a page object stands"},
      {"an entry without pageid",
       R"({"batchcomplete":true,"query":{"pages":[{"ns":0,"title":"Ghost"}]}})",
       "answer has no `query.pages.0.pageid`"},
      {"allpages in place of pages",
       R"({"batchcomplete":true,"query":{"allpages":[{"pageid":1,"ns":0,"title":"One"}]}})",
       "answer has no `query.pages`"},
      {"continue a string",
       R"({"batchcomplete":true,"continue":"gapcontinue=B","query":{"pages":[)" + one + "]}}",
       "`continue` is a string, where an object of strings stands"},
      {"continue a list",
       R"({"batchcomplete":true,"continue":["B"],"query":{"pages":[)" + one + "]}}",
       "`continue` is a list, where an object of strings stands"},
      {"gapcontinue null",
       R"({"batchcomplete":true,"continue":{"gapcontinue":null},"query":{"pages":[)" + one + "]}}",
       "`continue.gapcontinue` is null, where a string stands"},
      {"gapcontinue an object",
       R"({"batchcomplete":true,"continue":{"gapcontinue":{"B":1}},"query":{"pages":[)" + one +
           "]}}",
       "`continue.gapcontinue` is an object, where a string stands"},
      {"a revision time that is not a string",
       R"({"batchcomplete":true,"query":{"pages":[{"pageid":1,"revisions":[{"timestamp":5}]}]}})",
       "`query.pages.0.revisions.0.timestamp` is a number, where a string stands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::listing(), c.answer);
    // Page 1 can be rendered, so a listing wrongly accepted would not fail here for want of its
    // text.
    api.on(ask::parse(1), parse_answer(1, "one"));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    // Without a cursor the read is a full one, which is the read that depends on the listing.
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), api.wiki() + "/api.php: the wiki's " + c.error);
    // Some of these answers hold a good page 1 beside a bad `continue`. That page is not emitted
    // either, because the answer is checked as a whole before its entries are used.
    EXPECT_TRUE(recorder.items.empty());
  }
}

// An incremental read acts on the page it asked about, and on nothing else:
// an answer about another page, or one that lists no page, fails the run
// (passed over, the change would be lost while the mark moves past it).
TEST(MediaWikiShapes, AnswersMustBeAboutTheAskedPage) {
  // A plain cursor holding only a time. The answers in this test carry no wiki clock, and the
  // marks expected below likewise end after the time of the change.
  const std::string cursor = "2026-12-15T03:38:00Z";
  struct Case {
    const char* name;
    std::string info;   // the page information of page 2
    std::string parse;  // the parse of page 2
    std::string error;  // after "{wiki}/api.php: "; "" when the read succeeds
    Items items;
  };
  // The address comes from this entry. The "missing false" case writes its own entry without
  // `fullurl`, and its page is recorded with "-" in that place.
  const std::string two = page_entry(2, "Two", "2026-12-15T03:39:00Z");
  // The first four cases succeed and the rest fail. In "deleted" the entry is marked missing, so
  // the run emits a deletion and does not use the parse served beside it. A parse without `pageid`
  // is taken as the asked page, while one that names page 999 is refused. In the last case
  // `missing` is false, which does not excuse the absent `ns`.
  const std::vector<Case> cases = {
      {"the asked page", "[" + two + "]", parse_answer(2, "two"), "",
       Items{"page 2|Two|2026-12-15T03:39:00Z|http://wiki.test/wiki/2|two",
             "mark 2026-12-15T03:39:00Z"}},
      {"a parse without pageid", "[" + two + "]", R"({"parse":{"title":"Two","text":"two"}})", "",
       Items{"page 2|Two|2026-12-15T03:39:00Z|http://wiki.test/wiki/2|two",
             "mark 2026-12-15T03:39:00Z"}},
      // `"missing": false` is a page that exists.
      {"missing false",
       R"([{"pageid":2,"ns":0,"title":"Two","missing":false,
            "revisions":[{"timestamp":"2026-12-15T03:39:00Z"}]}])",
       parse_answer(2, "two"), "",
       Items{"page 2|Two|2026-12-15T03:39:00Z|-|two", "mark 2026-12-15T03:39:00Z"}},
      {"deleted", "[" + missing_entry(2) + "]", parse_answer(2, "two"), "",
       Items{"delete 2", "mark 2026-12-15T03:39:00Z"}},
      {"a parse of another page",
       "[" + two + "]",
       parse_answer(999, "other"),
       "the wiki's answer is about page 999, not the asked page 2",
       {}},
      {"information of another page",
       "[" + page_entry(3, "Three", "2026-12-15T03:39:00Z") + "]",
       parse_answer(3, "three"),
       "the wiki's answer does not list the asked page 2",
       {}},
      {"information listing no page",
       "",
       parse_answer(2, "two"),
       "the wiki's answer has no `query`",
       {}},
      {"a live page without its namespace",
       R"([{"pageid":2,"title":"Two","missing":false}])",
       parse_answer(2, "two"),
       "the wiki's `query.pages.0` has neither `ns` nor `missing`",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    // The change list reaches back to 1 December, well before the cursor, so the run stays
    // incremental and does not turn into a full read.
    api.on(ask::oldest_change(), changes_answer({change_time("new", "2026-12-01T00:00:00Z")}));
    // One edit of page 2, a minute after the cursor. It makes the run ask about that page, and its
    // time becomes the new mark when the run succeeds.
    api.on(ask::changes(cursor), changes_answer({change("edit", 2, "2026-12-15T03:39:00Z")}));
    // An empty `info` is served as {"batchcomplete":true}. A listing may answer so for an empty
    // namespace, but page information must hold `query`, since it was asked about a given page.
    api.on(ask::page_info(2), c.info.empty() ? "{\"batchcomplete\":true}" : pages_answer(c.info));
    api.on(ask::parse(2), c.parse);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    // Ignoring re-rendered pages keeps the run from walking the listing, for which no answer is
    // set up here.
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = Rerenders::ignore},
                       cursor, recorder.emit());
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << outcome.error();
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), api.wiki() + "/api.php: " + c.error);
    }
    // Checked for failures too: their list is empty, so no mark went out and the next run from the
    // same cursor meets the change again.
    EXPECT_EQ(recorder.items, c.items);
  }
}

}  // namespace
}  // namespace vornik::test
