// End-to-end: the built program, its standard output, standard error and exit
// status, against a local fake MediaWiki where a wiki is needed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "src/wiki_kinds.h"
#include "tests/fakes/api_server.h"
#include "tests/fakes/fake_api.h"
#include "tests/fakes/mediawiki_asks.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/program_run.h"
#include "tests/support/test_server.h"
#include "tests/support/tls_test_server.h"

namespace vornik {
namespace {

using test::ChildResult;
using test::ChildRun;
using test::HttpRequest;
using test::HttpResponse;
using test::json_response;
using test::lines_of;
using test::OutputMonitor;
using test::run_child;
using test::run_program;
using test::TestServer;

const std::string kHello =
    R"({"t":"hello","interface":1,"adapter":"tarvik/wiki","ends":true,"divisible":false,)"
    R"("address_space":"per-corpus","indexing":{"mode":"full_text"},"catalog_version":"wiki-2"})";

// The run files write_run_file wrote, removed when the test program ends.
struct WrittenFiles {
  std::vector<std::string> paths;
  ~WrittenFiles() {
    for (const std::string& path : paths) std::filesystem::remove(path);
  }
} written_files;

// Named after the running test, since tests may run in parallel.
std::string write_run_file(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + "/vornik-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
  std::ofstream(path) << text;
  written_files.paths.push_back(path);
  return path;
}

ChildResult run_with(const std::string& run_file_text, ChildRun options = {}) {
  std::string path = write_run_file("run.toml", run_file_text);
  return run_program({"--tarvik-interface", "1", "--config", path}, std::move(options));
}

TEST(Program, AnswersTheInterfaceQuestion) {
  ChildResult result = run_program({"--tarvik-interface"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "1\n");
  EXPECT_EQ(result.err, "");
}

TEST(Program, VersionAndHelpAnswerOnStandardOutput) {
  // As curl --version does: the program, then what it is built with.
  ChildResult version = run_program({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  std::vector<std::string> version_lines = lines_of(version.out);
  ASSERT_EQ(version_lines.size(), 5u) << version.out;
  EXPECT_EQ(version_lines[0].rfind("vornik ", 0), 0u) << version.out;
  EXPECT_EQ(version_lines[1].rfind("toml++ 3.", 0), 0u) << version.out;
  EXPECT_EQ(version_lines[2].rfind("libcurl 7.", 0), 0u) << version.out;
  EXPECT_EQ(version_lines[3].rfind("OpenSSL 3.", 0), 0u) << version.out;
  EXPECT_EQ(version_lines[4].rfind("built-in roots: ca-certificates 20", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");

  ChildResult help = run_program({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--tarvik-interface 1 --config FILE"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  // Anything else around them stays the usage error.
  for (std::vector<std::string> args : {std::vector<std::string>{"-h"},
                                        {"--help", "--config", "x"},
                                        {"--version", "--tarvik-interface"}}) {
    ChildResult refused = run_program(args);
    EXPECT_EQ(refused.exit_status, 1) << args[0];
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "vornik: usage: vornik --tarvik-interface [1 --config <file>] (see vornik --help)\n");
  }
}

TEST(Program, UsageNamesTheProgramFromArgumentZero) {
  struct Case {
    std::optional<std::vector<std::string>> argv;
    std::string err;
  } cases[] = {
      {std::vector<std::string>{"vornik"},
       "vornik: usage: vornik --tarvik-interface [1 --config <file>] (see vornik --help)\n"},
      {std::vector<std::string>{"/opt/adapters/vornik", "--config"},
       "vornik: usage: vornik --tarvik-interface [1 --config <file>] (see vornik --help)\n"},
      {std::vector<std::string>{"/opt/adapters/wiki-adapter"},
       "vornik: usage: wiki-adapter --tarvik-interface [1 --config <file>] (see wiki-adapter "
       "--help)\n"},
      {std::nullopt,
       "vornik: usage: adapter --tarvik-interface [1 --config <file>] (see adapter --help)\n"},
  };
  for (const auto& c : cases) {
    ChildRun options;
    options.program = test::program_path();
    options.argv = c.argv;
    ChildResult result = run_child(options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(Program, RefusesBadInputWithoutWritingAHello) {
  std::string latin1 = write_run_file("latin1.toml", "corpus = \"caf\xe9\"\n");
  ChildResult not_utf8 = run_program({"--tarvik-interface", "1", "--config", latin1});
  EXPECT_EQ(not_utf8.err, "vornik: " + latin1 + ": stream did not contain valid UTF-8\n");

  ChildResult missing =
      run_program({"--tarvik-interface", "1", "--config", "/nonexistent/run.toml"});
  EXPECT_EQ(missing.err, "vornik: /nonexistent/run.toml: No such file or directory (os error 2)\n");

  ChildResult protocol =
      run_program({"--tarvik-interface", "2.0", "--config", "/nonexistent/run.toml"});
  EXPECT_EQ(protocol.err, "vornik: asked for protocol 2.0; this adapter speaks 1\n");

  struct Case {
    std::string run_file;
    std::string err;
  } cases[] = {
      {"corpus = \"c\"\n", "vornik: this corpus needs a `kind`\n"},
      {"[corpus]\n", "vornik: " + write_run_file("run.toml", "") + ": no `corpus`\n"},
      {"corpus = \"c\"\nkind = \"wiki\"\nurl = \"wiki.example\"\n",
       "vornik: `url` is \"wiki.example\", which lacks its scheme: begin it with `https://` or "
       "`http://`\n"},
      {"corpus = \"c\"\nkind = \"wiki\"\nurl = \"http://w\"\n",
       "vornik: " + wiki_kind_named("wiki").error() + "\n"},
      {"corpus = \"c\"\nkind = \"confluence\"\nurl = \"http://w\"\n",
       "vornik: this corpus needs a `space`\n"},
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\ntoken = "
       "\"env:VORNIK_E2E_UNSET\"\n",
       "vornik: `token` is env:VORNIK_E2E_UNSET, and VORNIK_E2E_UNSET is not set in this "
       "environment\n"},
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"hunter2\"\n",
       "vornik: `token` is written into the run file itself. Put it in the environment "
       "and write `token = \"env:NAME\"`\n"},
      // Each would read another corpus, or read anonymously, to the end.
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\nspcae = \"4\"\n",
       "vornik: `spcae` is not a setting of vornik; did you mean `space`?\n"},
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\n[wiki]\nspace = \"4\"\n",
       "vornik: `wiki.space` is not a setting of vornik; did you mean `space`?\n"},
      // Each reads as `space` or `token`, and would read namespace 0 or
      // without the credential.
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\n\"\\u0455pace\" = \"4\"\n",
       "vornik: `\"\\u0455pace\"` is not a setting of vornik; did you mean `space`?\n"},
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\n\"tok\u200ben\" = \"env:T\"\n",
       "vornik: `\"tok\\u200Ben\"` is not a setting of vornik; did you mean `token`?\n"},
      {"corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://w\"\ntoken = "
       "\"env:VORNIK_E2E_EMPTY\"\n",
       "vornik: `token` names VORNIK_E2E_EMPTY, which is set but empty\n"},
  };
  for (const auto& c : cases) {
    ChildRun options;
    options.unset_env = {"VORNIK_E2E_UNSET"};
    options.set_env = {{"VORNIK_E2E_EMPTY", ""}};
    ChildResult result = run_with(c.run_file, options);
    EXPECT_EQ(result.exit_status, 1) << c.run_file;
    EXPECT_EQ(result.out, "") << c.run_file;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.err.find("hunter2"), std::string::npos);
  }
}

TEST(Program, ClosedStandardOutputIsReportedNotDiedOf) {
  ChildRun options;
  options.close_stdout = true;
  ChildResult result =
      run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://127.0.0.1:9\"\n", options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "vornik: Broken pipe (os error 32)\n");
}

// Whatever the run file is, a refusal is one "vornik: " line and nothing on
// standard output; nothing waits on a FIFO or reads a device.
TEST(Program, RefusesRunFilesItCannotSafelyRead) {
  std::string dir = ::testing::TempDir() + "/vornik-e2e-run-files";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string fifo = dir + "/fifo.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string large = write_run_file("large.toml", std::string(2 << 20, '#'));
  std::string dotted = "x";
  std::string header = "[x";
  for (int i = 0; i < 40000; ++i) dotted += ".x";
  header += dotted.substr(1) + "]";
  std::string deep_key = write_run_file("deep-key.toml", dotted + " = 1\n");
  std::string deep_table = write_run_file("deep-table.toml", header + "\n");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},
      {dir, "Is a directory (os error 21)"},
      {large, "is larger than the limit for a run file, 1048576 bytes"},
      {deep_key, "keys or tables nest more than 64 levels deep at line 1"},
      {deep_table, "keys or tables nest more than 64 levels deep at line 1"},
  };
  for (const Case& c : cases) {
    ChildResult result = run_program({"--tarvik-interface", "1", "--config", c.path});
    EXPECT_EQ(result.signal, 0) << c.path;
    EXPECT_EQ(result.exit_status, 1) << c.path;
    EXPECT_EQ(result.out, "") << c.path;
    EXPECT_EQ(result.err, "vornik: " + c.path + ": " + c.reason + "\n");
  }
  std::filesystem::remove_all(dir);
}

// A url with user information is refused before anything else looks at it,
// whatever its form, and the credential is never shown.
TEST(Program, RefusesCredentialsInTheUrlWithoutShowingThem) {
  const std::string refusal =
      "vornik: `url` carries a user name or password. Put the credential in the "
      "environment and write `token = \"env:NAME\"`\n";
  for (std::string url :
       {"http:///user:pw@127.0.0.1:8080/wiki", "http://user@host", "HTTP://u:p@host",
        "https://user:pw@host/wiki", "http:user:pw@host/wiki", "https://u:p@bad host/"}) {
    ChildResult result = run_with("corpus = \"c\"\nkind = \"wiki\"\nurl = \"" + url + "\"\n");
    EXPECT_EQ(result.exit_status, 1) << url;
    EXPECT_EQ(result.out, "") << url;
    EXPECT_EQ(result.err, refusal) << url;
  }
}

// A wiki whose error page echoes the request: the token shows nowhere, in
// either form, and the page's lines cannot forge a line of the program's.
TEST(Program, EchoedCredentialsNeverReachTheOutput) {
  TestServer server([](const HttpRequest& request) {
    return json_response("<html>\r\n<pre>GET " + request.target +
                             "\nAuthorization: " + request.header("Authorization") +
                             "\nvornik: forged line\n</pre></html>",
                         401);
  });
  for (std::string token :
       {"s3cret-bearer-value", "robot:s3cret-basic-value", "s3cret\xE2\x80\x8Bzero-width"}) {
    ChildRun options;
    options.set_env = {{"VORNIK_E2E_TOKEN", token}};
    ChildResult result =
        run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + server.base_url() +
                     "/w\"\ntoken = \"env:VORNIK_E2E_TOKEN\"\n",
                 options);
    EXPECT_EQ(result.exit_status, 1);
    std::string all = result.out + result.err;
    EXPECT_EQ(all.find("s3cret"), std::string::npos) << all;
    // The Base64 form of the Basic token.
    EXPECT_EQ(all.find("cm9ib3Q6czNjcmV0LWJhc2ljLXZhbHVl"), std::string::npos) << all;
    EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find("Authorization: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[token]"), std::string::npos) << result.err;
  }
}

// Wherever an answer echoes the credential, whatever characters it holds:
// in an error's text (escaped there before the final redaction could see
// it), in a continuation quoted up to a cut that falls inside it, in a
// proxy's refusal. Tokens holding characters that are escaped when printed.
TEST(Program, EchoedSecretsNeverReachTheOutputWhereverTheyStand) {
  // The quoted continuation begins "continue=gapcontinue||&gapcontinue=" (35
  // characters): the token starts at the 196th.
  const std::string padding(160, 'x');
  std::string echoed;  // set per case: what the wiki echoes
  TestServer wiki([&](const HttpRequest& request) {
    std::string authorization = request.header("Authorization");
    std::string token = authorization.substr(authorization.find(' ') + 1);
    if (request.target.find("error") != std::string::npos) {
      return json_response(R"({"error":{"code":"readapidenied","info":"no read for )" + token +
                           R"("}})");
    }
    if (request.target.find("recentchanges") != std::string::npos) {
      return json_response(
          R"({"batchcomplete":true,"query":{"recentchanges":[{"type":"new","timestamp":)"
          R"("2024-01-01T00:00:00Z"}]}})");
    }
    return json_response(R"({"continue":{"gapcontinue":")" + padding + token +
                         R"(","continue":"gapcontinue||"},"query":{"pages":[]}})");
  });
  for (std::string token : {"s3cret\xE2\x80\x8Bzero-width", "s3cret\xC2\xADsoft-hyphen",
                            "s3cret\xE2\x80\xA8line-separator"}) {
    for (std::string path : {"/error", "/w"}) {
      SCOPED_TRACE(path);
      ChildRun options;
      options.set_env = {{"VORNIK_E2E_TOKEN", token}};
      ChildResult result =
          run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + wiki.base_url() + path +
                       "\"\ntoken = \"env:VORNIK_E2E_TOKEN\"\n",
                   options);
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(result.err.find("s3cret"), std::string::npos) << result.err;
      // The cut may fall inside the mark, never inside the token.
      EXPECT_NE(result.err.find("[tok"), std::string::npos) << result.err;
      EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
    }
  }

  // A proxy that refuses the request and shows what it was sent: its login
  // is a secret as the token is.
  TestServer proxy([](const HttpRequest& request) {
    return json_response(
        "Proxy-Authorization: " + request.header("Proxy-Authorization") + " refused for squid-user",
        407);
  });
  ChildRun options;
  options.set_env = {{"HTTP_PROXY", "http://squid-user:pr0xy-pass%40word@127.0.0.1:" +
                                        std::to_string(proxy.port())}};
  options.unset_env = {"ALL_PROXY",  "all_proxy", "HTTPS_PROXY", "https_proxy",
                       "http_proxy", "NO_PROXY",  "no_proxy"};
  ChildResult result =
      run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://wiki.invalid/w\"\n", options);
  EXPECT_EQ(result.exit_status, 1);
  for (const char* secret : {"pr0xy", "squid-user", "c3F1aWQtdXNlcjpwcjB4eS1wYXNzQHdvcmQ"}) {
    EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
  }
  EXPECT_NE(result.err.find(": 407 Proxy-Authorization: Basic [token] refused for [token]"),
            std::string::npos)
      << result.err;
}

// A two-page MediaWiki namespace on the shared fake's server; the second
// page's parse request fails when `fail_second_parse` is set.
class FakeWiki {
 public:
  std::atomic<bool> fail_second_parse{false};
  // When set, the program's standard output: the program has written every
  // doc of the answers before when it asks again, but the pipe may not have
  // been read yet, so each request waits (a while) for the lines it expects
  // and notes the lines there are.
  OutputMonitor* output = nullptr;
  std::mutex mutex;
  std::vector<std::size_t> lines_at_request;
  std::vector<std::size_t> lines_expected = {1, 1, 1, 2};

  HttpResponse answer(const test::RequestTarget& request) {
    if (output != nullptr) {
      std::lock_guard<std::mutex> lock(mutex);
      std::size_t index = lines_at_request.size();
      std::size_t expected = index < lines_expected.size() ? lines_expected[index] : 0;
      lines_at_request.push_back(output->lines_once_there(expected));
    }
    test::ApiAsk ask = test::ask_of(request);
    if (ask == test::ask::newest_change()) {
      return json_response(R"({"batchcomplete":true,"query":{"recentchanges":[]}})");
    }
    if (ask == test::ask::listing()) {
      return json_response(R"({"batchcomplete":true,"query":{"pages":[
        {"pageid":1,"title":"Main Page","revisions":[{"timestamp":"2024-01-02T00:00:00Z"}],
         "fullurl":"http://w/wiki/Main_Page"},
        {"pageid":2,"title":"   ","revisions":[{"timestamp":"2024-03-01T10:00:00Z"}]}]}})");
    }
    if (ask == test::ask::parse(1)) {
      return json_response(R"({"parse":{"title":"Main Page","pageid":1,
        "text":"<div class=\"mw-parser-output\"><p>Hello <b>world</b></p>)"
                           R"(<p>Second&nbsp;line</p></div>"}})");
    }
    if (ask == test::ask::parse(2)) {
      if (fail_second_parse) return json_response("Unauthorized", 401);
      return json_response(R"({"parse":{"text":"<p>Two</p>"}})");
    }
    return json_response("{}", 404);
  }
};

TEST(Program, FullReadStreamsEveryMessageInOrder) {
  FakeWiki wiki;
  OutputMonitor output;
  wiki.output = &output;
  test::ApiServer server([&](const test::RequestTarget& r) { return wiki.answer(r); });
  ChildRun options;
  std::string path =
      write_run_file("stream.toml", "corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" +
                                        server.wiki() + "/\"\ntoken = \"env:VORNIK_E2E_TOKEN\"\n");
  options.set_env = {{"VORNIK_E2E_TOKEN", "s3cret-token"}};
  ChildResult result =
      run_program({"--tarvik-interface", "1", "--config", path}, options, output.follow());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::vector<std::string> lines = lines_of(result.out);
  std::vector<std::string> expected = {
      kHello,
      R"({"t":"doc","address":"1","text":"Hello world\nSecond line","title":"Main Page",)"
      R"("published":"2024-01-02T00:00:00Z","url":"http://w/wiki/Main_Page"})",
      R"({"t":"doc","address":"2","text":"Two","published":"2024-03-01T10:00:00Z"})",
      R"({"t":"mark","cursor":"2024-03-01T10:00:00Z"})",
      R"({"t":"done","complete":true})",
  };
  EXPECT_EQ(lines, expected);

  // Each doc was on standard output before the next request was made.
  EXPECT_EQ(wiki.lines_at_request, (std::vector<std::size_t>{1, 1, 1, 2}));
  std::vector<HttpRequest> requests = server.requests();
  EXPECT_EQ(test::ask_of(test::parse_request_target(requests[1].target)), test::ask::listing());
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer s3cret-token");
  EXPECT_EQ(requests[1].header("User-Agent"), "Tarvik");
}

TEST(Program, ReaderFailureLeavesWrittenDocsAndNoDone) {
  FakeWiki wiki;
  wiki.fail_second_parse = true;
  test::ApiServer server([&](const test::RequestTarget& r) { return wiki.answer(r); });
  ChildRun options;
  options.set_env = {{"VORNIK_E2E_TOKEN", "s3cret-token"}};
  ChildResult result = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + server.wiki() +
                                    "\"\ntoken = \"env:VORNIK_E2E_TOKEN\"\n",
                                options);
  EXPECT_EQ(result.exit_status, 1);
  std::vector<std::string> lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kHello);
  EXPECT_NE(lines[1].find(R"("address":"1")"), std::string::npos);
  EXPECT_EQ(result.err, "vornik: " + server.wiki() + "/api.php: 401 Unauthorized\n");
  EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
}

TEST(Program, NoteGoesToStandardErrorBeforeDone) {
  test::FakeApi api{test::Serving::loopback};
  const std::string one_change =
      R"({"query":{"recentchanges":[{"type":"new","timestamp":"2024-05-01T00:00:00Z"}]}})";
  api.on(test::ask::oldest_change().with_wiki_time(), one_change);
  api.on(test::ask::newest_change(), one_change);
  api.on(test::ask::listing(), R"({"batchcomplete":true,"query":{"pages":[]}})");
  ChildResult result = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() +
                                "\"\ncursor = \"2024-01-01T00:00:00Z\"\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err,
            "vornik: the wiki's change list goes back only to 2024-05-01T00:00:00Z, and this "
            "corpus was last read at 2024-01-01T00:00:00Z \xe2\x80\x94 every page was read "
            "instead\n");
  std::vector<std::string> lines = lines_of(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"({"t":"done","complete":true})");
}

// A request that fails for the moment is asked again after the wait the
// wiki asks for; the wait is noted, and the run goes on to its end.
TEST(Program, NotesEachWaitAndGoesOn) {
  test::FakeApi api{test::Serving::loopback};
  api.on(test::ask::listing(), R"({"batchcomplete":true,"query":{"pages":[]}})");
  HttpResponse busy = json_response("<html>busy</html>", 503);
  busy.headers.emplace_back("Retry-After", "1");
  api.fail(test::ask::listing(), {busy});
  ChildResult result =
      run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() + "\"\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err,
            "vornik: " + api.wiki() + "/api.php: status 503; asking again in 1 s (retry 1 of 8)\n");
  EXPECT_EQ(lines_of(result.out),
            (std::vector<std::string>{kHello, R"({"t":"done","complete":true})"}));
}

// A wiki behind a private authority: trusted with `ca_file` (a path taken
// from the run file's folder, not the working directory), refused without it
// whatever the environment says, and a bad `ca_file` stops the run before
// its hello.
TEST(Program, TrustsTheAuthorityOfCaFile) {
  char pattern[] = "/tmp/vornik-e2e-ca-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::string why;
  std::optional<test::TestCertificates> certificates =
      test::make_test_certificates(dir + "/made", &why);
  if (!certificates) GTEST_SKIP() << "no test certificates: " << why;
  test::TlsTestServer wiki(certificates->signed_certificate, certificates->signed_key,
                           R"({"batchcomplete":true,"query":{"recentchanges":[],"pages":[]}})");
  std::ofstream(dir + "/company-ca.pem") << certificates->ca_pem;
  ASSERT_EQ(::symlink("company-ca.pem", (dir + "/linked-ca.pem").c_str()), 0);
  std::ofstream(dir + "/words.pem") << "no certificate here\n";
  std::string ca_body = certificates->ca_pem.substr(certificates->ca_pem.find('\n') + 1);
  ca_body = ca_body.substr(0, ca_body.find("-----END"));
  // The same authority as a trusted certificate, which keeps trust settings.
  std::ofstream(dir + "/trusted-ca.pem") << "-----BEGIN TRUSTED CERTIFICATE-----\n"
                                         << ca_body << "-----END TRUSTED CERTIFICATE-----\n";
  // OpenSSL's PEM reader would ask the terminal for a pass phrase.
  std::ofstream(dir + "/encrypted.pem")
      << "-----BEGIN CERTIFICATE-----\nProc-Type: 4,ENCRYPTED\n"
      << "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n"
      << ca_body << "-----END CERTIFICATE-----\n";
  std::ifstream key_file(certificates->signed_key);
  std::string key((std::istreambuf_iterator<char>(key_file)), std::istreambuf_iterator<char>());
  std::ofstream(dir + "/with-key.pem") << certificates->ca_pem << key;
  std::string large(1048577, '#');
  std::ofstream(dir + "/large.pem") << large;

  auto run_with_ca_file = [&](const std::string& ca_line, ChildRun options = {}) {
    std::string path = dir + "/run.toml";
    std::ofstream(path) << "corpus = \"c\"\nkind = \"mediawiki\"\nurl = \""
                        << wiki.base_url("localhost") << "/w\"\n"
                        << ca_line;
    return run_program({"--tarvik-interface", "1", "--config", path}, std::move(options));
  };
  for (const char* line : {"ca_file = \"company-ca.pem\"\n", "ca_file = \"linked-ca.pem\"\n",
                           "ca_file = \"trusted-ca.pem\"\n"}) {
    ChildResult trusted = run_with_ca_file(line);
    EXPECT_EQ(trusted.err, "") << line;
    EXPECT_EQ(trusted.exit_status, 0) << line;
    EXPECT_EQ(lines_of(trusted.out),
              (std::vector<std::string>{kHello, R"({"t":"done","complete":true})"}));
  }

  ChildRun environment;
  environment.set_env = {{"SSL_CERT_FILE", dir + "/company-ca.pem"},
                         {"CURL_CA_BUNDLE", dir + "/company-ca.pem"}};
  ChildResult untrusted = run_with_ca_file("", environment);
  EXPECT_EQ(untrusted.exit_status, 1);
  EXPECT_EQ(untrusted.out, kHello + "\n");
  EXPECT_EQ(untrusted.err,
            "vornik: " + wiki.base_url("localhost") +
                "/w/api.php: SSL certificate problem: unable to get local issuer certificate "
                "\xE2\x80\x94 the certificate is not from an authority vornik trusts: if the "
                "wiki's certificate comes from a company authority or is self-signed, set "
                "`ca_file` to the PEM file of that authority or certificate\n");

  struct Case {
    std::string value;
    std::string reason;
  } cases[] = {
      {"missing.pem", "No such file or directory (os error 2)"},
      {"made", "Is a directory (os error 21)"},
      {"words.pem", "holds no certificate"},
      {"large.pem", "is larger than the limit for a certificate file, 1048576 bytes"},
      {"encrypted.pem",
       "PEM block 1 has header lines (such as Proc-Type or DEK-Info, which an encrypted block "
       "carries); a certificate has none"},
      {"with-key.pem",
       "PEM block 2 is \"PRIVATE KEY\", and `ca_file` holds only CERTIFICATE and TRUSTED "
       "CERTIFICATE blocks"},
  };
  for (const Case& c : cases) {
    ChildRun detached;
    detached.detach = true;
    ChildResult refused = run_with_ca_file("ca_file = \"" + c.value + "\"\n", detached);
    EXPECT_EQ(refused.exit_status, 1) << c.value;
    EXPECT_EQ(refused.out, "") << c.value;
    EXPECT_EQ(refused.err, "vornik: `ca_file` \"" + dir + "/" + c.value + "\": " + c.reason + "\n");
  }
  EXPECT_EQ(wiki.request_count(), 6);
  std::filesystem::remove_all(dir);
}

// The situations where a bare failure would send the user the wrong way:
// each text names what to change.
TEST(Program, FailureTextsLeadToTheFix) {
  std::string closed;
  {
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    closed = std::to_string(gone.port());
  }
  // A port that speaks plain HTTP, as nginx does, to a TLS handshake.
  test::LoopbackListener plain([](int fd, int) {
    char hello[4096];
    if (::recv(fd, hello, sizeof hello, 0) > 0) {
      test::write_all(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    }
  });
  const std::string denied =
      R"({"error":{"code":"readapidenied","info":"You need read permission to use this module."}})";
  const std::string page = "<!DOCTYPE html>\n<html><body>Main Page</body></html>";
  struct Case {
    const char* name;
    std::string settings;  // after corpus; {base} stands for the server
    std::map<std::string, std::string> environment;
    test::Handler handler;
    std::string err;  // after "vornik: {base}"
  } cases[] = {
      // With a credential, no answer after a redirect is read, whatever it is.
      {"a wiki that moved from /wiki to /w",
       "kind = \"mediawiki\"\nurl = \"{base}/wiki\"\ntoken = \"env:VORNIK_E2E_TOKEN\"\n",
       {{"VORNIK_E2E_TOKEN", "s3cret-token"}},
       [&](const HttpRequest& request) {
         if (request.target.starts_with("/wiki/")) {
           HttpResponse moved = json_response("", 301);
           moved.headers.emplace_back("Location", "/w/" + request.target.substr(6));
           return moved;
         }
         return json_response(denied);
       },
       "/wiki/api.php: the request was redirected to {base}/w, where it went without the "
       "credential of `token`; a run with a credential reads no answer given without it: "
       "write `url = \"{base}/w\"`"},
      {"a url that is not the folder of api.php",
       "kind = \"mediawiki\"\nurl = \"{base}/wiki\"\n",
       {},
       [&](const HttpRequest&) {
         return json_response("<!DOCTYPE html>\n<title>Not Found</title>", 404);
       },
       "/wiki/api.php: 404 \xE2\x80\x94 is `url` the "
       "folder that holds api.php (the address before /api.php, such as "
       "https://wiki.example/w)? \xE2\x80\x94 the answer begins: Not Found"},
      {"a space Confluence does not have",
       "kind = \"confluence\"\nurl = \"{base}/wiki\"\nspace = \"NOPE\"\n",
       {},
       [&](const HttpRequest&) {
         return json_response(R"({"statusCode":404,"message":"No space with key : NOPE"})", 404);
       },
       "/wiki/rest/api/content: 404 \xE2\x80\x94 check `space`: the site has no space of that "
       "key that anonymous users may read (a private space needs `token = \"env:NAME\"`) "
       "\xE2\x80\x94 the answer begins: {\"statusCode\":404,\"message\":\"No space with key : "
       "NOPE\"}"},
      {"a MediaWiki read as Confluence",
       "kind = \"confluence\"\nurl = \"{base}/w\"\nspace = \"DOC\"\n",
       {},
       [&](const HttpRequest&) { return json_response(page); },
       "/w/rest/api/content answered with a page rather than JSON: check that `kind` is the "
       "wiki's kind and `url` the address of its API (" +
           kind_api_places() + ")"},
      {"a proxy that is down",
       "kind = \"mediawiki\"\nurl = \"{base}/w\"\nretries = \"0\"\n",
       {{"ALL_PROXY", "http://127.0.0.1:" + closed}},
       [&](const HttpRequest&) { return json_response("{}"); },
       "/w/api.php: connection to the proxy failed: http://127.0.0.1:" + closed +
           " (from ALL_PROXY)"},
      {"a cursor the wiki refuses",
       "kind = \"mediawiki\"\nurl = \"{base}/w\"\ncursor = \"2024-01-01T00:00:00Z\"\n",
       {},
       [&](const HttpRequest& request) {
         if (request.target.find("&rcstart=") != std::string::npos) {
           return json_response(
               R"({"error":{"code":"badtimestamp",)"
               R"("info":"Invalid value \"2024-01-01T00:00:00Z\" for timestamp parameter )"
               R"(\"rcstart\"."}})");
         }
         return json_response(
             R"({"query":{"recentchanges":[{"type":"new","timestamp":"2024-01-01T00:00:00Z"}]}})");
       },
       "/w/api.php: the wiki refused the request: badtimestamp \xE2\x80\x94 Invalid value "
       "\"2024-01-01T00:00:00Z\" for timestamp parameter \"rcstart\"; the run file's `cursor` is "
       "not a "
       "time the wiki reads: write the cursor of the last `mark` unchanged, or remove "
       "`cursor` to read every page"},
  };
  TestServer server([](const HttpRequest&) { return json_response("{}"); });
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set_handler(c.handler);
    auto with_base = [&](std::string text) {
      for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) {
        text.replace(at, 6, server.base_url());
      }
      return text;
    };
    ChildRun options;
    options.set_env = c.environment;
    options.unset_env = {"all_proxy",  "HTTPS_PROXY", "https_proxy", "HTTP_PROXY",
                         "http_proxy", "NO_PROXY",    "no_proxy"};
    if (!c.environment.contains("ALL_PROXY")) options.unset_env.push_back("ALL_PROXY");
    ChildResult result = run_with("corpus = \"c\"\n" + with_base(c.settings), options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, kHello + "\n");
    EXPECT_EQ(result.err, "vornik: " + with_base("{base}" + c.err) + "\n");
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
  }

  // TLS to that plain port: another url scheme is meant.
  std::string https = "https://127.0.0.1:" + std::to_string(plain.port());
  ChildResult result = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + https + "\"\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("vornik: " + https +
                                     "/api.php: the port answered without TLS; if the wiki is "
                                     "served over plain HTTP, write `url` with http:// ("))
      << result.err;
  EXPECT_TRUE(result.err.ends_with("wrong version number)\n")) << result.err;
}

// A port nothing listens at fails in seconds with the default `retries`:
// nothing has answered, so it is asked again twice, and the text says what
// to check.
TEST(Program, ARefusedFirstRequestFailsFast) {
  std::string closed;
  {
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    closed = gone.base_url();
  }
  auto began = std::chrono::steady_clock::now();
  ChildResult result = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + closed + "\"\n");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, kHello + "\n");
  std::vector<std::string> err = lines_of(result.err);
  ASSERT_EQ(err.size(), 3u) << result.err;
  EXPECT_TRUE(err[1].ends_with("; asking again in 4 s (retry 2 of 2)")) << err[1];
  EXPECT_EQ(err[2], "vornik: " + closed + "/api.php: connection refused: nothing answers at " +
                        closed.substr(7) +
                        " \xE2\x80\x94 check the port in `url`, and that the wiki runs");
}

// A wiki that asks for a wait of 120 s, for a run ended from outside
// during it.
struct WaitingWiki {
  test::FakeApi api{test::Serving::loopback};
  WaitingWiki() {
    HttpResponse busy = json_response("busy", 503);
    busy.headers.emplace_back("Retry-After", "120");
    api.fail(test::ask::newest_change(), {busy});
  }
  std::string run_file() const {
    return "corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() + "\"\n";
  }
};

// A run ends with its host: a closed standard output, SIGTERM, SIGINT or
// SIGHUP end it within a second of the 120 s wait, with one line and no
// `done`.
TEST(Program, EndsWithinASecondWhenItsHostGoesAway) {
  struct Case {
    const char* name;
    int signal;  // 0: the host closes its end of standard output
    std::string last_line;
  };
  const std::vector<Case> cases = {
      {"closed output", 0, "vornik: Broken pipe (os error 32)"},
      {"SIGTERM", SIGTERM, "vornik: ended by signal 15 (SIGTERM)"},
      {"SIGINT", SIGINT, "vornik: ended by signal 2 (SIGINT)"},
      {"SIGHUP", SIGHUP, "vornik: ended by signal 1 (SIGHUP)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaitingWiki wiki;
    std::optional<std::chrono::steady_clock::time_point> ended_at;
    ChildRun options;
    options.on_error = [&](const std::string& err, test::ChildControl& control) {
      if (ended_at || err.find("asking again in 120 s") == std::string::npos) return;
      ended_at = std::chrono::steady_clock::now();
      if (c.signal == 0) {
        control.close_stdout = true;
      } else {
        ::kill(control.pid, c.signal);
      }
    };
    ChildResult result = run_with(wiki.run_file(), options);
    ASSERT_TRUE(ended_at) << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - *ended_at, std::chrono::seconds(2));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out.find("\"done\""), std::string::npos);
    std::vector<std::string> err = lines_of(result.err);
    ASSERT_EQ(err.size(), 2u) << result.err;
    EXPECT_EQ(err[1], c.last_line);
  }
}

// A signal during a request that has no answer yet ends the transfer too.
TEST(Program, ASignalEndsATransferInProgress) {
  std::atomic<int> pid{0};
  test::LoopbackListener silent([&](int fd, int) {
    char buffer[512];
    if (::recv(fd, buffer, sizeof buffer, 0) > 0 && pid.load() != 0) ::kill(pid.load(), SIGTERM);
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  });
  ChildRun options;
  options.on_start = [&](int started) { pid = started; };
  auto began = std::chrono::steady_clock::now();
  ChildResult result = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"http://127.0.0.1:" +
                                    std::to_string(silent.port()) + "/w\"\n",
                                options);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, kHello + "\n");
  EXPECT_EQ(result.err, "vornik: ended by signal 15 (SIGTERM)\n");
}

// A host that stops reading (and keeps its end open): the run blocks on
// writing a doc, and SIGTERM ends it there too.
TEST(Program, ASignalEndsARunBlockedOnAFullOutput) {
  test::FakeApi api{test::Serving::loopback};
  api.on(test::ask::newest_change(), R"({"batchcomplete":true,"query":{"recentchanges":[]}})");
  api.on(test::ask::listing(),
         R"({"batchcomplete":true,"query":{"pages":[{"pageid":1,"ns":0,"title":"A",)"
         R"("revisions":[{"timestamp":"2024-01-02T00:00:00Z"}]}]}})");
  // Far more than a pipe holds.
  api.on(test::ask::parse(1),
         R"({"parse":{"pageid":1,"text":"<p>)" + std::string(300000, 'x') + R"(</p>"}})");
  std::optional<std::chrono::steady_clock::time_point> signalled_at;
  std::thread signaller;
  ChildRun options;
  options.hold_stdout = true;
  options.on_start = [&](int pid) {
    signaller = std::thread([&, pid] {
      for (int i = 0; i < 200; ++i) {
        std::vector<test::ApiAsk> asks = api.asks();
        if (std::find(asks.begin(), asks.end(), test::ask::parse(1)) != asks.end()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // Time to get blocked on the write.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      signalled_at = std::chrono::steady_clock::now();
      ::kill(pid, SIGTERM);
    });
  };
  ChildResult result =
      run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() + "\"\n", options);
  auto ended_at = std::chrono::steady_clock::now();
  signaller.join();
  ASSERT_TRUE(signalled_at);
  EXPECT_LT(ended_at - *signalled_at, std::chrono::seconds(2));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "vornik: ended by signal 15 (SIGTERM)\n");
  EXPECT_EQ(result.out.find("\"done\""), std::string::npos);
}

// With progress = "1", a read of a few seconds notes about once a second
// what it has done and where it stands.
TEST(Program, NotesProgressAtItsInterval) {
  test::FakeApi api{test::Serving::loopback};
  api.on(test::ask::newest_change(), R"({"batchcomplete":true,"query":{"recentchanges":[]}})");
  std::string pages;
  for (int id = 1; id <= 15; ++id) {
    if (id > 1) pages += ",";
    pages += R"({"pageid":)" + std::to_string(id) + R"(,"ns":0,"title":"P)" + std::to_string(id) +
             R"(","revisions":[{"timestamp":"2024-01-02T00:00:00Z"}]})";
    api.on(test::ask::parse(id),
           R"({"parse":{"pageid":)" + std::to_string(id) + R"(,"text":"<p>x</p>"}})");
  }
  api.on(test::ask::listing(), R"({"batchcomplete":true,"query":{"pages":[)" + pages + "]}}");
  ChildResult result = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() +
                                "\"\nprogress = \"1\"\n");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> notes = lines_of(result.err);
  // 17 requests at least 200 ms apart: over three seconds.
  ASSERT_GE(notes.size(), 2u) << result.err;
  EXPECT_LE(notes.size(), 6u) << result.err;
  for (const std::string& note : notes) {
    EXPECT_TRUE(note.starts_with("vornik: progress after ")) << note;
    EXPECT_NE(note.find(" pages handed, 0 deleted; "), std::string::npos) << note;
    EXPECT_NE(note.find("; the listing at \xE2\x80\x9CP"), std::string::npos) << note;
  }
  ChildResult quiet = run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.wiki() +
                               "\"\nprogress = \"0\"\n");
  EXPECT_EQ(quiet.err, "");
}

// A url the wiki redirects works, at two requests each: one note says
// which url to write.
TEST(Program, NotesARedirectedUrlOnce) {
  test::FakeApi api{test::Serving::loopback};
  api.on(test::ask::newest_change(), R"({"batchcomplete":true,"query":{"recentchanges":[]}})");
  api.on(test::ask::listing(),
         R"({"batchcomplete":true,"query":{"pages":[{"pageid":1,"ns":0,"title":"A",)"
         R"("revisions":[{"timestamp":"2024-01-02T00:00:00Z"}]}]}})");
  api.on(test::ask::parse(1), R"({"parse":{"pageid":1,"text":"<p>x</p>"}})");
  ChildResult result =
      run_with("corpus = \"c\"\nkind = \"mediawiki\"\nurl = \"" + api.moved_wiki() + "\"\n");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "vornik: " + api.moved_wiki() + "/api.php: the request was redirected to " +
                            api.wiki() +
                            ", so every request of this run is asked twice: write `url = \"" +
                            api.wiki() + "\"`\n");
}

}  // namespace
}  // namespace vornik
