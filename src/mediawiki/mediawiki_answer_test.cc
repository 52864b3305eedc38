#include "src/mediawiki/mediawiki_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/mediawiki/mediawiki_reader.h"
#include "tests/mediawiki/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::testing {
namespace {

using Items = std::vector<std::string>;

const std::string CURSOR = "2026-12-15T03:38:00Z";
const std::string CURSOR_ENCODED = "2026-12-15T03%3A38%3A00Z";
const std::string DENIED_INFO = "You need read permission to use this module.";

// A wiki with one page in each listing batch and one change since CURSOR,
// answering every request the reader makes in a full or an incremental read.
void serve_small_wiki(FakeApi& api) {
  api.on(NEWEST_TARGET,
         changes_answer({"{\"type\":\"edit\",\"timestamp\":\"2026-12-15T04:00:00Z\"}"}));
  api.on(OLDEST_TARGET,
         changes_answer({"{\"type\":\"new\",\"timestamp\":\"2026-12-01T00:00:00Z\"}"}));
  api.on(listing_target(),
         pages_answer("[" + page_entry(1, "One", "2026-12-02T00:00:00Z") + "]", "B"));
  api.on(listing_target("0", "&gapcontinue=B"),
         pages_answer("[" + page_entry(2, "Two", "2026-12-03T00:00:00Z") + "]"));
  api.on(parse_target("1"), parse_answer(1, "one"));
  api.on(parse_target("2"), parse_answer(2, "two"));
  api.on(changes_target(CURSOR_ENCODED),
         changes_answer({change("edit", 1, "2026-12-15T03:39:00Z")}));
  api.on(info_target("1"),
         pages_answer("[" + page_entry(1, "One", "2026-12-15T03:39:00Z") + "]"));
  api.on(move_log_target(CURSOR_ENCODED),
         move_log_answer({move_entry(2, 2, 0, 0, "2026-12-15T03:39:30Z")}));
  api.on(info_target("2"),
         pages_answer("[" + page_entry(2, "Two", "2026-12-15T03:39:30Z") + "]"));
}

// An `error` answer, at whichever request it comes, ends the run with the
// wiki's code and text: it is never read as an empty namespace or list.
TEST(MediaWikiErrorAnswer, AtEveryRequestEndsTheRunWithoutMark) {
  struct Case {
    const char* name;
    bool incremental;
    std::string refused;  // the target answered with readapidenied
    Items items;          // handed before the refusal
  };
  const std::string one = "page 1|One|2026-12-02T00:00:00Z|http://wiki.test/wiki/1|one";
  const std::string one_now = "page 1|One|2026-12-15T03:39:00Z|http://wiki.test/wiki/1|one";
  const std::vector<Case> cases = {
      {"newest change", false, NEWEST_TARGET, {}},
      {"first listing", false, listing_target(), {}},
      {"parse", false, parse_target("2"), {one}},
      {"next listing", false, listing_target("0", "&gapcontinue=B"), {one}},
      {"decision", true, OLDEST_TARGET, {}},
      {"change batch", true, changes_target(CURSOR_ENCODED), {}},
      {"page information", true, info_target("1"), {}},
      {"move log", true, move_log_target(CURSOR_ENCODED), {one_now}},
      {"page information of a moved page", true, info_target("2"), {one_now}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    serve_small_wiki(api);
    api.on(c.refused, error_answer("readapidenied", DENIED_INFO));
    HttpClient client = test_client();
    Recorder recorder;
    Result<ReadOutcome> outcome = read_mediawiki(
        client, api.wiki(), std::nullopt,
        c.incremental ? std::optional<std::string>(CURSOR) : std::nullopt,
        recorder.emit());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              api.wiki() +
                  "/api.php: the wiki refused the request: readapidenied \xE2\x80\x94 You "
                  "need read permission to use this module. This wiki lets only signed-in "
                  "users read: give the run a credential with `token = \"env:NAME\"` and "
                  "NAME set in the environment");
    EXPECT_EQ(recorder.items, c.items);
    EXPECT_EQ(api.targets().back(), c.refused);
  }
}

TEST(MediaWikiErrorAnswer, TheTextSaysWhatToDo) {
  struct Case {
    const char* name;
    std::string answer;
    bool credential_sent;
    std::string text;  // after "{address}: the wiki refused the request: "; {wiki}
                       // stands for the fake's address
    // Set but empty, when no credential is sent.
    std::string token_variable = "";
    // The read asks at the wiki's former address, which redirects.
    bool moved = false;
    std::optional<std::string> cursor = std::nullopt;
    std::string refused = NEWEST_TARGET;
  };
  const std::string denied = "readapidenied \xE2\x80\x94 You need read permission to use "
                             "this module";
  const std::vector<Case> cases = {
      {"refused credential", error_answer("readapidenied", DENIED_INFO), true,
       denied + ". The wiki did not accept the credential of `token`: check its value, and "
       "that the wiki has an extension or a server in front of it that accepts it "
       "(MediaWiki itself reads no Authorization header)"},
      {"unknown namespace", error_answer("badvalue",
                                         "Unrecognized value for parameter \\\"gapnamespace\\\": 99."),
       false, "badvalue \xE2\x80\x94 Unrecognized value for parameter \"gapnamespace\": 99."},
      // The wiki's text cannot start a second line on standard error.
      {"lines in the text", error_answer("internal_api_error_DBQueryError",
                                         "line one\\nvornik: forged\\r\\u2028end"),
       false, "internal_api_error_DBQueryError \xE2\x80\x94 line one\\nvornik: forged\\r\\u{2028}end"},
      {"no code, no text", "{\"error\":{}}", false, "unknown"},
      // The run went ahead without a credential: that is what to fix.
      {"empty token variable", error_answer("readapidenied", DENIED_INFO), false,
       denied + "; `token` names WIKI_TOKEN, which is set but empty, so the run sent no "
       "credential: put the credential into WIKI_TOKEN", "WIKI_TOKEN"},
      // The credential stayed behind at the redirect, whatever its value.
      {"redirected", error_answer("readapidenied", DENIED_INFO), true,
       denied + "; the request was redirected to {wiki}, and vornik sends no credential "
       "after a redirect: write `url = \"{wiki}\"`", "", true},
      {"redirected without a credential", error_answer("readapidenied", DENIED_INFO), false,
       denied + "; the request was redirected to {wiki}, and vornik sends no credential "
       "after a redirect: write `url = \"{wiki}\"`", "", true},
      {"refused cursor", error_answer("badtimestamp",
                                      "Invalid value \\\"yesterday\\\" for timestamp parameter "
                                      "\\\"rcstart\\\"."),
       false, "badtimestamp \xE2\x80\x94 Invalid value \"yesterday\" for timestamp parameter "
       "\"rcstart\"; the run file's `cursor` is not a time the wiki reads: write the cursor "
       "of the last `mark` unchanged, or remove `cursor` to read every page",
       "", false, "yesterday", changes_target("yesterday")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(OLDEST_TARGET,
           changes_answer({"{\"type\":\"new\",\"timestamp\":\"2026-12-01T00:00:00Z\"}"}));
    api.on(c.refused, c.answer);
    std::optional<std::string> token;
    if (c.credential_sent) token = "t";
    if (!c.token_variable.empty()) token = "";
    HttpClient client = test_client({.token = token, .token_variable = c.token_variable});
    Recorder recorder;
    std::string wiki = c.moved ? api.moved_wiki() : api.wiki();
    Result<ReadOutcome> outcome =
        read_mediawiki(client, wiki, std::nullopt, c.cursor, recorder.emit());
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
    api.on(parse_target("1"), error_answer(c.code, "x"));
    HttpClient client = test_client();
    Recorder recorder;
    Result<ReadOutcome> outcome = read_mediawiki(client, api.wiki(), std::nullopt,
                                                 std::nullopt, recorder.emit());
    if (c.passed_over) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_TRUE(outcome->complete);
      EXPECT_EQ(recorder.items,
                (Items{"page 2|Two|2026-12-03T00:00:00Z|http://wiki.test/wiki/2|two",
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

}  // namespace
}  // namespace vornik::testing
