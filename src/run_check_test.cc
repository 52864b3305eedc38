// End-to-end: `vornik --check --config FILE` against a local fake MediaWiki
// and a fake Confluence: what it prints, the one request it makes, and that
// a failure of that request ends it as it would end a run.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "src/date/timestamp.h"
#include "tests/fakes/fake_api.h"
#include "tests/fakes/fake_confluence.h"
#include "tests/fakes/mediawiki_asks.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/test_server.h"

namespace vornik {
namespace {

using test::ApiAsk;
using test::ChildResult;
using test::lines_of;
using test::run_program;

std::string write_run_file(const std::string& text) {
  std::string path = ::testing::TempDir() + "/vornik-check-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".toml";
  std::ofstream(path) << text;
  return path;
}

ChildResult check(const std::string& run_file_text) {
  return run_program({"--check", "--config", write_run_file(run_file_text)});
}

ChildResult run(const std::string& run_file_text) {
  return run_program({"--tarvik-interface", "1", "--config", write_run_file(run_file_text)});
}

bool has_line(const std::string& out, const std::string& line) {
  for (const std::string& l : lines_of(out)) {
    if (l == line) return true;
  }
  return false;
}

bool has_line_starting(const std::string& out, const std::string& start) {
  for (const std::string& l : lines_of(out)) {
    if (l.starts_with(start)) return true;
  }
  return false;
}

// A time `hours` from now on this machine, whose clock the program trusts
// the wiki's by.
std::string hours_from_now(int hours) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return timestamp_of_seconds(std::chrono::duration_cast<std::chrono::seconds>(now).count() +
                              hours * 3600);
}

// Each case asks exactly the run's first request, prints no protocol
// message, and says what the run would read and why.
TEST(CheckRun, SaysWhatAMediaWikiRunWouldReadAskingOnlyItsFirstRequest) {
  struct Case {
    const char* name;
    std::string cursor_line;
    ApiAsk first;
    std::string read_line;
  };
  const std::string clock = hours_from_now(0);
  const std::string oldest = hours_from_now(-240);
  const std::string recent = hours_from_now(-2);
  const std::string older = hours_from_now(-480);
  const std::vector<Case> cases = {
      {"no cursor", "", test::ask::newest_change(),
       "read: every page (full): the run file has no `cursor`"},
      {"a cursor the change list reaches back to", "cursor = \"" + recent + "|" + recent + "\"\n",
       test::ask::oldest_change(),
       "read: the changes since " + recent +
           " (incremental): the wiki's change list reaches back to the cursor"},
      {"a cursor older than the change list", "cursor = \"" + older + "\"\n",
       test::ask::oldest_change(),
       "read: every page (full): the wiki's change list goes back only to " + oldest +
           ", after the cursor's changes time " + older},
      {"a cursor ahead of the wiki's clock", "cursor = \"" + hours_from_now(5) + "\"\n",
       test::ask::oldest_change(),
       "read: every page (full): the `cursor` lies more than an hour ahead of the wiki's clock"},
      {"a point to resume a full read from",
       "cursor = \"resume|" + recent + "|" + recent +
           "|4|continue:gapcontinue%7C%7C|gapcontinue:B\"\n",
       test::ask::oldest_change(),
       "read: the rest of the full read that began at " + recent + ", then the changes since " +
           recent + " (resumed): the wiki's change list reaches back to the cursor"},
      {"a cursor of another kind", "cursor = \"1702600000\"\n", test::ask::newest_change(),
       "read: every page (full): the `cursor` \"1702600000\" is not one of this wiki's times"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeApi api{test::Serving::loopback};
    std::string one_change =
        test::with_wiki_time(test::changes_answer({test::change_time("new", oldest)}), clock);
    api.on(test::ask::oldest_change(), one_change);
    api.on(test::ask::newest_change(), one_change);
    ChildResult result = check("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() +
                               "\"\nspace = \"4\"\n" + c.cursor_line);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find("{\"t\":"), std::string::npos) << result.out;
    EXPECT_TRUE(has_line(result.out, "corpus: \"c\"")) << result.out;
    EXPECT_TRUE(has_line(result.out, "kind: mediawiki")) << result.out;
    EXPECT_TRUE(has_line(result.out, "address: " + api.wiki() + "/api.php")) << result.out;
    EXPECT_TRUE(has_line(result.out, "namespace: 4")) << result.out;
    EXPECT_TRUE(has_line(result.out, c.read_line)) << result.out;
    EXPECT_TRUE(has_line_starting(result.out, "the wiki's clock: " + clock + " (this machine's: "))
        << result.out;
    EXPECT_EQ(api.asks(), std::vector<ApiAsk>{c.first.with_wiki_time()});
  }
}

TEST(CheckRun, SaysWhatAConfluenceRunWouldRead) {
  struct Case {
    const char* name;
    std::string cursor_line;
    std::string read_line;
  };
  const std::vector<Case> cases = {
      {"no cursor", "", "read: every page (full): the run file has no `cursor`"},
      {"a time", "cursor = \"2024-01-16T10:30:00Z\"\n",
       "read: the pages modified since 2024-01-15 10:30 (incremental): a day before the cursor"},
      {"a MediaWiki full read's resume point",
       "cursor = \"resume|2024-01-16T10:30:00Z|2024-01-16T10:30:00Z|0|gapcontinue:B\"\n",
       "read: every page (full): the `cursor` "
       "\"resume|2024-01-16T10:30:00Z|2024-01-16T10:30:00Z|0|gapcontinue:B\" is not a time "
       "vornik reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeSite site;
    site.generated = 120;
    test::FakeConfluence fake(std::move(site));
    test::TestServer server([&](const test::HttpRequest& request) { return fake.answer(request); });
    ChildResult result = check("corpus = \"handbook\"\nkind = \"confluence\"\nurl = \"" +
                               server.base_url() + "/wiki\"\nspace = \"DOC\"\n" + c.cursor_line);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(has_line(result.out, "kind: confluence")) << result.out;
    EXPECT_TRUE(has_line(result.out, "space: \"DOC\"")) << result.out;
    EXPECT_TRUE(has_line(result.out, c.read_line)) << result.out;
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

// A first request that fails ends the check with the text a run prints for
// it, and nothing on standard output.
TEST(CheckRun, AFailedFirstRequestEndsItAsItEndsARun) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string content_type;
  };
  const std::vector<Case> cases = {
      {"a refused read", 200,
       R"({"error":{"code":"readapidenied","info":"You need read permission."}})",
       "application/json"},
      {"not found", 404, "<html><body>Not Found</body></html>", "text/html"},
      {"a web page", 200, "<html><body>Main Page</body></html>", "text/html"},
      {"not JSON", 200, "{\"query\":", "application/json"},
      {"another shape", 200, "[]", "application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestServer server([&](const test::HttpRequest&) {
      test::HttpResponse response;
      response.status = c.status;
      response.headers = {{"Content-Type", c.content_type}};
      response.body = c.body;
      return response;
    });
    for (const std::string cursor_line : {"", "cursor = \"2026-12-15T10:00:00Z\"\n"}) {
      std::string run_file = "corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + server.base_url() +
                             "/w\"\nretries = \"0\"\n" + cursor_line;
      ChildResult checked = check(run_file);
      ChildResult ran = run(run_file);
      EXPECT_EQ(checked.exit_status, 1);
      EXPECT_EQ(checked.out, "");
      EXPECT_FALSE(checked.err.empty());
      EXPECT_EQ(checked.err, ran.err);
      EXPECT_EQ(ran.exit_status, 1);
    }
  }
  // A port where nothing listens.
  std::string closed;
  {
    test::TestServer gone([](const test::HttpRequest&) { return test::json_response("{}"); });
    closed = gone.base_url();
  }
  std::string run_file = "corpus = \"c\"\nkind = \"confluence\"\nurl = \"" + closed +
                         "\"\nspace = \"DOC\"\nretries = \"0\"\n";
  ChildResult checked = check(run_file);
  EXPECT_EQ(checked.exit_status, 1);
  EXPECT_EQ(checked.out, "");
  EXPECT_EQ(checked.err, run(run_file).err);
}

}  // namespace
}  // namespace vornik
