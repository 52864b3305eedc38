// End-to-end: the built program reading a fake Confluence site, its message
// stream and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fakes/fake_confluence.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/test_server.h"

namespace vornik {
namespace {

using test::ChildResult;
using test::ChildRun;
using test::FakeConfluence;
using test::FakeSite;
using test::HttpRequest;
using test::lines_of;
using test::OutputMonitor;
using test::run_program;
using test::TestServer;

// With position 0, rfind can match only at the start of the line, so a document whose text happens
// to contain this prefix is not counted twice or mistaken.
bool is_doc(const std::string& line) { return line.rfind(R"({"t":"doc")", 0) == 0; }

std::size_t count_docs(const std::string& out) {
  std::size_t docs = 0;
  for (const std::string& line : lines_of(out)) {
    if (is_doc(line)) ++docs;
  }
  return docs;
}

// The server holds back each answer until the documents of the earlier answers have been printed,
// which shows that the program streams each batch before it asks for the next.
TEST(ConfluenceRun, StreamsEveryPageThenTheMarkAndDone) {
  struct Case {
    const char* cursor_line;
    const char* mark;
    const char* done;
  };
  // The newest of the 120 pages dates from 10:30 plus 120 minutes, hence the mark at 12:30. In the
  // second case page 1 is 23 hours 59 minutes older than the cursor and still expected, so the
  // search has to reach back at least that far; the mark stays at the cursor and does not fall
  // back to the newest page.
  const Case cases[] = {
      {"", R"({"t":"mark","cursor":"2024-01-15T12:30:00Z"})", R"({"t":"done","complete":true})"},
      {"cursor = \"2024-01-16T10:30:00Z\"\n", R"({"t":"mark","cursor":"2024-01-16T10:30:00Z"})",
       R"({"t":"done","complete":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor_line);
    FakeSite site;
    site.generated = 120;
    FakeConfluence fake(std::move(site));
    OutputMonitor output;
    std::mutex mutex;
    std::vector<std::size_t> docs_at_request;
    TestServer server([&](const HttpRequest& request) {
      std::size_t expected;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // One count is stored per earlier request, so the third request finds two and waits for
        // 100 documents.
        expected = 50 * docs_at_request.size();
      }
      // The wait happens without the lock, so that it does not hold up another request's thread.
      std::size_t docs = output.lines_once_there(expected, is_doc);
      {
        std::lock_guard<std::mutex> lock(mutex);
        docs_at_request.push_back(docs);
      }
      return fake.answer(request);
    });
    // The stream is a temporary, so the file is written out and closed at the end of the
    // statement, before the program reads it.
    std::string path = ::testing::TempDir() + "/vornik-confluence-run.toml";
    std::ofstream(path) << "corpus = \"handbook\"\n"
                        << c.cursor_line << "kind = \"confluence\"\n"
                        << "url = \"" << server.base_url() << "/wiki/\"\n"
                        << "space = \"DOC\"\n"
                        << "token = \"env:VORNIK_CONFLUENCE_TOKEN\"\n";
    ChildRun run;
    run.set_env = {{"VORNIK_CONFLUENCE_TOKEN", "c0nfluence"}};

    ChildResult result =
        run_program({"--tarvik-interface", "1", "--config", path}, run, output.follow());
    std::filesystem::remove(path);

    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> lines = lines_of(result.out);
    // One hello, 120 documents, then mark and done make 123 lines. The fixed indexes below depend
    // on this count.
    ASSERT_EQ(lines.size(), 1u + 120u + 2u);
    EXPECT_EQ(lines[0].rfind(R"({"t":"hello",)", 0), 0u) << lines[0];
    // Page 1 shows the whole conversion: its paragraph tags are gone, the time has lost its
    // milliseconds, and the address joins the site's base, context and page link.
    EXPECT_EQ(lines[1], R"({"t":"doc","address":"100001","text":"Body of page 1.",)"
                        R"("title":"Page 1","published":"2024-01-15T10:31:00Z","url":")" +
                            server.base_url() + R"(/wiki/spaces/DOC/pages/100001/Page+1"})");
    EXPECT_EQ(count_docs(result.out), 120u);
    EXPECT_EQ(lines[121], c.mark);
    EXPECT_EQ(lines[122], c.done);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(docs_at_request, (std::vector<std::size_t>{0, 50, 100}));
    std::vector<HttpRequest> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer c0nfluence");
  }
}

// A next link that would send the request, and the credential with it, to
// another host or port ends the run before that request; the other server,
// listening on another loopback address, never hears from the program.
TEST(ConfluenceRun, ANextLinkToAnotherHostEndsTheRunBeforeItsRequest) {
  TestServer other([](const HttpRequest&) { return test::json_response("{}"); }, "127.0.0.2");
  const std::string elsewhere = "127.0.0.2:" + std::to_string(other.port());
  // Put straight after the server's address, the "@" form would turn that address into user
  // information and make the other server the host.
  const std::string links[] = {
      "@" + elsewhere + "/rest/api/content",
      "//" + elsewhere + "/rest/api/content",
      "http://" + elsewhere + "/rest/api/content",
      ":" + std::to_string(other.port()) + "/rest/api/content",
      ".example/rest/api/content",
      "/rest/api/content\r\nHost: " + elsewhere,
  };
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    TestServer server([&](const HttpRequest&) {
      std::string body = R"({"results":[],"size":0,"_links":{"next":")";
      // JSON strings may not hold raw control characters, so CR and LF are sent as escapes and
      // become real line breaks again once the program parses the answer.
      for (char c : link) {
        if (c == '\r')
          body += "\\r";
        else if (c == '\n')
          body += "\\n";
        else
          body += c;
      }
      return test::json_response(body + "\"}}");
    });
    std::string path = ::testing::TempDir() + "/vornik-confluence-away.toml";
    std::ofstream(path) << "corpus = \"handbook\"\nkind = \"confluence\"\n"
                        << "url = \"" << server.base_url() << "\"\n"
                        << "space = \"DOC\"\ntoken = \"env:VORNIK_CONFLUENCE_TOKEN\"\n";
    ChildRun run;
    run.set_env = {{"VORNIK_CONFLUENCE_TOKEN", "c0nfluence"}};
    ChildResult result = run_program({"--tarvik-interface", "1", "--config", path}, run);
    std::filesystem::remove(path);

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err.rfind("vornik: Confluence's next link \"", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("leads away from the wiki"), std::string::npos) << result.err;
    // The link with a line break in it must not split the message over two lines.
    EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
    EXPECT_EQ(result.out.find(R"("t":"done")"), std::string::npos);
    // The one request is the listing that delivered the link.
    EXPECT_EQ(server.requests().size(), 1u);
  }
  EXPECT_TRUE(other.requests().empty());
  // The connection count also catches a connection opened without a request being sent on it.
  EXPECT_EQ(other.connection_count(), 0);
}

}  // namespace
}  // namespace vornik
