#include "src/mediawiki/mediawiki_answer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/json/json_path.h"
#include "base/json/json_reader.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Items = std::vector<std::string>;

const std::string CURSOR = "2026-12-15T03:38:00Z";
const std::string DENIED_INFO = "You need read permission to use this module.";
// The point a full read of the small wiki below can be resumed from, after
// its first batch.
const std::string RESUME_AT_B =
    "mark resume|2026-12-15T04:00:00Z|2026-12-15T04:00:00Z|0|continue:gapcontinue%7C%7C|"
    "gapcontinue:B";

// A wiki with one page in each listing batch and one change since CURSOR,
// answering every request the reader makes in a full or an incremental read.
void serve_small_wiki(FakeApi& api) {
  api.on(ask::newest_change(), changes_answer({change_time("edit", "2026-12-15T04:00:00Z")}));
  api.on(ask::oldest_change().with_wiki_time(),
         with_wiki_time(changes_answer({change_time("new", "2026-12-01T00:00:00Z")}),
                        "2026-12-15T04:30:00Z"));
  api.on(ask::listing(),
         pages_answer("[" + page_entry(1, "One", "2026-12-02T00:00:00Z") + "]", "B"));
  api.on(ask::listing().after("B"),
         pages_answer("[" + page_entry(2, "Two", "2026-12-03T00:00:00Z") + "]"));
  api.on(ask::parse(1), parse_answer(1, "one"));
  api.on(ask::parse(2), parse_answer(2, "two"));
  api.on(ask::changes(CURSOR), changes_answer({change("edit", 1, "2026-12-15T03:39:00Z")}));
  api.on(ask::page_info(1), pages_answer("[" + page_entry(1, "One", "2026-12-15T03:39:00Z") + "]"));
  api.on(ask::move_log(CURSOR), move_log_answer({move_entry(2, 2, 0, 0, "2026-12-15T03:39:30Z")}));
  api.on(ask::page_info(2), pages_answer("[" + page_entry(2, "Two", "2026-12-15T03:39:30Z") + "]"));
}

// An `error` answer, at whichever request it comes, ends the run with the
// wiki's code and text: it is never read as an empty namespace or list.
TEST(MediaWikiErrorAnswer, AtEveryRequestEndsTheRunWithoutMark) {
  struct Case {
    const char* name;
    bool incremental;
    ApiAsk refused;  // the ask answered with readapidenied
    Items items;     // handed before the refusal
  };
  const std::string one = "page 1|One|2026-12-02T00:00:00Z|http://wiki.test/wiki/1|one";
  const std::string one_now = "page 1|One|2026-12-15T03:39:00Z|http://wiki.test/wiki/1|one";
  const std::vector<Case> cases = {
      {"newest change", false, ask::newest_change(), {}},
      {"first listing", false, ask::listing(), {}},
      {"parse", false, ask::parse(2), {one, RESUME_AT_B}},
      {"next listing", false, ask::listing().after("B"), {one, RESUME_AT_B}},
      {"decision", true, ask::oldest_change().with_wiki_time(), {}},
      {"change batch", true, ask::changes(CURSOR), {}},
      {"page information", true, ask::page_info(1), {}},
      {"move log", true, ask::move_log(CURSOR), {one_now}},
      {"page information of a moved page", true, ask::page_info(2), {one_now}},
      {"listing of the re-render scan",
       true,
       ask::listing(),
       {one_now, "page 2|Two|2026-12-15T03:39:30Z|http://wiki.test/wiki/2|two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    serve_small_wiki(api);
    api.on(c.refused, error_answer("readapidenied", DENIED_INFO));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome = read_mediawiki(
        client, MediaWikiSettings{.url = api.wiki()},
        c.incremental ? std::optional<std::string>(CURSOR) : std::nullopt, recorder.emit());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              api.wiki() +
                  "/api.php: the wiki refused the request: readapidenied \xE2\x80\x94 You "
                  "need read permission to use this module. This wiki lets only signed-in "
                  "users read: give the run a credential with `token = \"env:NAME\"` and "
                  "NAME set in the environment");
    EXPECT_EQ(recorder.items, c.items);
    EXPECT_EQ(api.asks().back(), c.refused);
  }
}

TEST(MediaWikiErrorAnswer, TheTextSaysWhatToDo) {
  struct Case {
    const char* name;
    std::string answer;
    bool credential_sent;
    std::string text;  // after "{address}: the wiki refused the request: "; {wiki}
                       // stands for the fake's address
    // The read asks at the wiki's former address, which redirects.
    bool moved = false;
    std::optional<std::string> cursor = std::nullopt;
    ApiAsk refused = ask::newest_change();
  };
  const std::string denied =
      "readapidenied \xE2\x80\x94 You need read permission to use "
      "this module";
  const std::vector<Case> cases = {
      {"refused credential", error_answer("readapidenied", DENIED_INFO), true,
       denied + ". The wiki did not accept the credential of `token`: check its value, and "
                "that the wiki has an extension or a server in front of it that accepts it "
                "(MediaWiki itself reads no Authorization header)"},
      {"unknown namespace",
       error_answer("badvalue", "Unrecognized value for parameter \\\"gapnamespace\\\": 99."),
       false,
       "badvalue \xE2\x80\x94 Unrecognized value for parameter \"gapnamespace\": 99; check "
       "`space`: this wiki has no namespace of that number"},
      // Another parameter's bad value is the wiki's to explain.
      {"another bad value",
       error_answer("badvalue", "Unrecognized value for parameter \\\"rcprop\\\": x."), false,
       "badvalue \xE2\x80\x94 Unrecognized value for parameter \"rcprop\": x."},
      // The wiki's text cannot start a second line on standard error.
      {"lines in the text",
       error_answer("internal_api_error_DBQueryError", "line one\\nvornik: forged\\r\\u2028end"),
       false,
       "internal_api_error_DBQueryError \xE2\x80\x94 line one\\nvornik: forged\\r\\u{2028}end"},
      {"no code, no text", "{\"error\":{}}", false, "unknown"},
      // A run with a credential reads no answer after a redirect at all
      // (http_client_test); without one, a refusal there says where to go.
      {"redirected without a credential", error_answer("readapidenied", DENIED_INFO), false,
       denied + "; the request was redirected to {wiki}, and vornik sends no credential "
                "after a redirect: write `url = \"{wiki}\"`",
       true},
      {"refused cursor",
       error_answer("badtimestamp",
                    "Invalid value \\\"2026-12-15T03:38:00Z\\\" for timestamp parameter "
                    "\\\"rcstart\\\"."),
       false,
       "badtimestamp \xE2\x80\x94 Invalid value \"2026-12-15T03:38:00Z\" for timestamp "
       "parameter \"rcstart\"; the run file's `cursor` is not a time the wiki reads: write the "
       "cursor of the last `mark` unchanged, or remove `cursor` to read every page",
       false, CURSOR, ask::changes(CURSOR)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::oldest_change().with_wiki_time(),
           with_wiki_time(changes_answer({change_time("new", "2026-12-01T00:00:00Z")}),
                          "2026-12-15T12:00:00Z"));
    api.on(c.refused, c.answer);
    std::optional<std::string> token;
    if (c.credential_sent) token = "t";
    InProcessRequests client = api.in_process({.token = token});
    Recorder recorder;
    std::string wiki = c.moved ? api.moved_wiki() : api.wiki();
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = wiki}, c.cursor, recorder.emit());
    ASSERT_FALSE(outcome);
    std::string text = c.text;
    for (std::size_t at; (at = text.find("{wiki}")) != std::string::npos;) {
      text.replace(at, 6, api.wiki());
    }
    EXPECT_EQ(outcome.error(), wiki + "/api.php: the wiki refused the request: " + text);
  }
}

// A page deleted between its listing and its parse is passed over, and the
// read still ends complete; any other parse error ends the run.
TEST(MediaWikiErrorAnswer, OnlyAVanishedPageIsPassedOverInAParse) {
  struct Case {
    std::string code;
    bool passed_over;
  };
  const std::vector<Case> cases = {
      {"nosuchpageid", true},
      {"missingtitle", true},
      {"permissiondenied", false},
      {"internal_api_error_MWException", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeApi api;
    serve_small_wiki(api);
    api.on(ask::parse(1), error_answer(c.code, "x"));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
    if (c.passed_over) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_TRUE(outcome->complete);
      EXPECT_EQ(recorder.items,
                (Items{RESUME_AT_B, "page 2|Two|2026-12-03T00:00:00Z|http://wiki.test/wiki/2|two",
                       "mark 2026-12-15T04:00:00Z"}));
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_NE(outcome.error().find(": the wiki refused the request: " + c.code),
                std::string::npos)
          << outcome.error();
      EXPECT_TRUE(recorder.items.empty());
    }
  }
}

// An answer of a shape the reader does not know, or a time that is not the
// wiki's, ends the run: read as "no pages" it would end complete and a host
// would drop every page it holds; taken as the mark it would break every
// later run file. Nothing is marked but the point a full read can be resumed
// from, after a batch whose pages were all handed; otherwise the next run
// repeats from the old cursor.
TEST(MediaWikiAnswerShape, AnAnswerOfAnotherShapeEndsTheRunWithoutMark) {
  struct Case {
    const char* name;
    bool incremental;
    ApiAsk asked;
    std::string answer;
    std::string error;  // "{wiki}" stands for the wiki address
    Items items;        // handed before the failure
  };
  const std::string one = "page 1|One|2026-12-02T00:00:00Z|http://wiki.test/wiki/1|one";
  const std::string form = ", not a time of the form YYYY-MM-DDTHH:MM:SSZ";
  auto times = [](const std::string& time) {
    return changes_answer({"{\"type\":\"edit\",\"timestamp\":\"" + time + "\"}"});
  };
  const std::vector<Case> cases = {
      {"listing is a list",
       false,
       ask::listing(),
       "[]",
       "{wiki}/api.php: the wiki's answer is not a JSON object",
       {}},
      {"listing is an empty object",
       false,
       ask::listing(),
       "{}",
       "{wiki}/api.php: the wiki's answer has neither `continue` nor `batchcomplete`",
       {}},
      {"listing's pages are text",
       false,
       ask::listing(),
       "{\"batchcomplete\":true,\"query\":{\"pages\":\"none\"}}",
       "{wiki}/api.php: the wiki's `query.pages` is a string, where a list or an object of "
       "pages stands",
       {}},
      {"parse answer empty",
       false,
       ask::parse(2),
       "{}",
       "the wiki's answer for page 2 has no `parse.text`",
       {one, RESUME_AT_B}},
      {"parse text not text",
       false,
       ask::parse(1),
       "{\"parse\":{\"text\":5}}",
       "the wiki's answer for page 1 has no `parse.text`",
       {}},
      {"parse cut by the result-size limit",
       false,
       ask::parse(1),
       "{\"warnings\":{\"result\":{\"warnings\":\"This result was truncated because it "
       "would otherwise be larger than the limit of 4,000 bytes.\"}}}",
       "page 1 is larger than the wiki's result-size limit (\"This result was "
       "truncated because it would otherwise be larger than the limit of 4,000 "
       "bytes.\"): every run will fail on it until the wiki's operators raise "
       "$wgAPIMaxResultSize",
       {}},
      {"newest change with DEL",
       false,
       ask::newest_change(),
       times("2024-01-01T00:00:00Z\\u007f"),
       "the wiki's `timestamp` is \"2024-01-01T00:00:00Z\\u{7f}\"" + form,
       {}},
      // Not cut: the cut could show the start of an echoed credential.
      {"newest change longer than a quote",
       false,
       ask::newest_change(),
       times(std::string(201, '9')),
       "the wiki's `timestamp` is a text of more than 200 characters" + form,
       {}},
      {"newest change of year 99999",
       false,
       ask::newest_change(),
       times("99999-12-31T23:59:59Z\\n"),
       "the wiki's `timestamp` is \"99999-12-31T23:59:59Z\\n\"" + form,
       {}},
      {"listing time without zone",
       false,
       ask::listing().after("B"),
       pages_answer("[" + page_entry(2, "Two", "2026-12-03T00:00:00") + "]"),
       "the wiki's `revisions.0.timestamp` is \"2026-12-03T00:00:00\"" + form,
       {one, RESUME_AT_B}},
      {"decision time",
       true,
       ask::oldest_change().with_wiki_time(),
       times("2026-12-01 00:00:00"),
       "the wiki's `timestamp` is \"2026-12-01 00:00:00\"" + form,
       {}},
      {"wiki's clock",
       true,
       ask::oldest_change().with_wiki_time(),
       with_wiki_time(times("2026-12-01T00:00:00Z"), "2026-12-15T04:30:00+00:00"),
       "the wiki's `curtimestamp` is \"2026-12-15T04:30:00+00:00\"" + form,
       {}},
      {"touched in the re-render scan",
       true,
       ask::listing(),
       pages_answer("[" + page_entry(3, "Three", "2026-12-02T00:00:00Z", "yesterday") + "]"),
       "the wiki's `touched` is \"yesterday\"" + form,
       {"page 1|One|2026-12-15T03:39:00Z|http://wiki.test/wiki/1|one",
        "page 2|Two|2026-12-15T03:39:30Z|http://wiki.test/wiki/2|two"}},
      {"decision list not a list",
       true,
       ask::oldest_change().with_wiki_time(),
       "{\"query\":{\"recentchanges\":7}}",
       "{wiki}/api.php: the wiki's `query.recentchanges` is a number, where a list of changes "
       "stands",
       {}},
      {"change time",
       true,
       ask::changes(CURSOR),
       changes_answer({change("edit", 1, "2026-12-15T03:39:00Z\\u202e")}),
       "the wiki's `timestamp` is \"2026-12-15T03:39:00Z\\u{202e}\"" + form,
       {}},
      {"page information empty",
       true,
       ask::page_info(1),
       "{}",
       "{wiki}/api.php: the wiki's answer has no `query`",
       {}},
      {"move log is a list",
       true,
       ask::move_log(CURSOR),
       "[[]]",
       "{wiki}/api.php: the wiki's answer is not a JSON object",
       {"page 1|One|2026-12-15T03:39:00Z|http://wiki.test/wiki/1|one"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    serve_small_wiki(api);
    api.on(c.asked, c.answer);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome = read_mediawiki(
        client, MediaWikiSettings{.url = api.wiki()},
        c.incremental ? std::optional<std::string>(CURSOR) : std::nullopt, recorder.emit());
    ASSERT_FALSE(outcome);
    std::string error = c.error;
    if (error.starts_with("{wiki}")) error = api.wiki() + error.substr(6);
    EXPECT_EQ(outcome.error(), error);
    EXPECT_EQ(recorder.items, c.items);
  }
}

std::string sample(const std::string& name) {
  std::ifstream in(std::string(VORNIK_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A real answer about page `from` made one about page `to`: the wiki names
// the page an answer is about, and the reader holds it to the asked one.
std::string about_page(std::string answer, long from, const std::string& to) {
  std::string was = "\"pageid\":" + std::to_string(from);
  std::size_t at = answer.find(was);
  if (at != std::string::npos) answer.replace(at, was.size(), "\"pageid\":" + to);
  return answer;
}

// The real answers of a MediaWiki 1.39 pass every check: its listing (with
// redirects), its change list (creations, edits, a move, a deletion), page
// information of a present and of a deleted page, its parse answers.
TEST(MediaWikiAnswerShape, ARealWikisAnswersPass) {
  std::string listing = sample("allpages-gaplimit500.json");
  ASSERT_FALSE(listing.empty());
  Result<JsonValue> listed = parse_json(listing);
  ASSERT_TRUE(listed);
  ASSERT_TRUE(check_shape(*listed, LISTING_ANSWER, "listing").ok());
  std::vector<const JsonValue*> pages = listed_pages(*listed);
  ASSERT_GT(pages.size(), 25u);

  FakeApi api;
  api.on(ask::newest_change(), sample("rc-oldest.json"));
  api.on(ask::oldest_change().with_wiki_time(),
         with_wiki_time(sample("rc-oldest.json"), "2026-12-15T12:00:00Z"));
  api.on(ask::listing(), listing);
  for (const JsonValue* page : pages) {
    std::string id = *text_at(*page, "pageid");
    api.on(ask::parse(id), about_page(sample("parse-earth.json"), 11, id));
  }
  InProcessRequests client = api.in_process();
  Recorder full;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, full.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(full.items.size(), pages.size() + 1);  // every page, and the mark

  // The change list from the oldest change: every page it names is found
  // present (Earth's answer stands for all) or deleted.
  Result<JsonValue> changes = parse_json(sample("rc-ns0-all.json"));
  ASSERT_TRUE(changes);
  ASSERT_TRUE(check_shape(*changes, CHANGES_ANSWER, "changes").ok());
  Result<std::optional<std::string>> oldest =
      wiki_time_at(query_list(*changes, "recentchanges").front(), "timestamp");
  ASSERT_TRUE(oldest && *oldest);
  api.on(ask::changes(**oldest), sample("rc-ns0-all.json"));
  // One request for the information of every page the answer names, in the
  // order they are first named.
  std::string asked_ids;
  std::string entries;
  std::set<std::string> named;
  for (const JsonValue& change : query_list(*changes, "recentchanges")) {
    std::optional<std::string> id = text_at(change, "pageid");
    if (!id || *id == "0" || !named.insert(*id).second) continue;
    bool deleted = text_at(change, "logtype") == "delete";
    std::string answer = deleted ? about_page(sample("pageids-deleted.json"), 43, *id)
                                 : about_page(sample("pageids-existing.json"), 11, *id);
    // The one entry of the sample's `query.pages`.
    std::size_t from = answer.find("\"pages\":[") + 9;
    entries += (entries.empty() ? "" : ",") + answer.substr(from, answer.rfind("]}}") - from);
    asked_ids += (asked_ids.empty() ? "" : "|") + *id;
  }
  ASSERT_LE(named.size(), 50u);
  api.on(ask::page_info(asked_ids), pages_answer("[" + entries + "]"));
  Recorder incremental;
  outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, **oldest, incremental.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_FALSE(outcome->complete);
  EXPECT_GT(incremental.items.size(), 2u);
}

}  // namespace
}  // namespace vornik::test
