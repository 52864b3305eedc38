#include "src/http/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/text/redaction.h"
#include "src/http/http_transport.h"
#include "src/http/root_certificates.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

namespace vornik {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::json_response;
using test::TestServer;

// A short gap so that tests not about it stay fast.
constexpr std::chrono::milliseconds kShortGap{5};

HttpClient make_client(std::optional<std::string> token = std::nullopt,
                       std::optional<std::string> user_agent = std::nullopt,
                       std::chrono::milliseconds request_gap = kShortGap) {
  return test::test_client({.token = std::move(token),
                            .user_agent = std::move(user_agent),
                            .root_certificates = builtin_root_certificates(),
                            .request_gap = request_gap});
}

std::string error_of(const Result<JsonValue>& result) {
  return result.ok() ? std::string("(no failure)") : result.error();
}

TEST(HttpClientTest, SendsExactlyTheRequestHeaders) {
  struct Case {
    std::optional<std::string> token;
    std::optional<std::string> user_agent;
    std::optional<std::string> authorization;
    std::string sent_user_agent;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, "Tarvik"},
      {"", "", std::nullopt, "Tarvik"},
      {"abc.def", " \t ", "Bearer abc.def", "Tarvik"},
      {"user:pass", "  my agent 1.0\t", "Basic dXNlcjpwYXNz", "my agent 1.0"},
      {":", "\xE2\x80\x83x\xC2\xA0", "Basic Og==", "x"},
      {"a:", std::nullopt, "Basic YTo=", "Tarvik"},
      {":ab", std::nullopt, "Basic OmFi", "Tarvik"},
      {" tok ", std::nullopt, "Bearer  tok ", "Tarvik"},
  };
  TestServer server([](const HttpRequest&) { return json_response("{}"); });
  for (const Case& c : cases) {
    HttpClient client = make_client(c.token, c.user_agent);
    ASSERT_TRUE(get_json(client, server.base_url() + "/api.php?x=1").ok());
    HttpRequest request = server.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api.php?x=1");
    std::vector<std::string> names;
    for (const auto& header : request.headers) names.push_back(header.first);
    std::vector<std::string> expected = {"Host", "Accept-Encoding", "User-Agent", "Accept"};
    if (c.authorization) expected.push_back("Authorization");
    EXPECT_EQ(names, expected) << c.token.value_or("(no token)");
    EXPECT_EQ(request.header("User-Agent"), c.sent_user_agent);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
    // The test server strips leading blanks from values, so compare the
    // client's own value for the token with blanks.
    if (c.authorization) {
      EXPECT_EQ(client.authorization(), c.authorization);
    } else {
      EXPECT_FALSE(client.authorization().has_value());
    }
  }
}

TEST(HttpClientTest, ReturnsAnyJsonDocument) {
  struct Case {
    std::string body;
    JsonValue expected;
  };
  const std::vector<Case> cases = {
      {R"({"query":{"pages":[1,2]}})",
       JsonValue(JsonObject{
           {"query",
            JsonValue(JsonObject{{"pages", JsonValue(JsonArray{JsonValue(1), JsonValue(2)})}})}})},
      {"[1,\"a\"]", JsonValue(JsonArray{JsonValue(1), JsonValue("a")})},
      {"\"text\"", JsonValue("text")},
      {"null", JsonValue(nullptr)},
      {" \r\n\t{} \n\n", JsonValue(JsonObject{})},
  };
  std::string body;
  TestServer server([&body](const HttpRequest&) { return json_response(body); });
  HttpClient client = make_client();
  for (const Case& c : cases) {
    body = c.body;
    Result<JsonValue> result = get_json(client, server.base_url() + "/w/api.php");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, c.expected) << c.body;
  }
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(HttpClientTest, ReportsStatusAndBodyFailures) {
  struct Case {
    int status;
    std::string body;
    std::string expected;  // after the shown address
  };
  std::string page = "\n\n  <!DOCTYPE html>\n<html>\n<head><title>Server error</title>" +
                     repeat("<p>Something went wrong.</p>\n", 20);
  std::string trimmed_page = page.substr(4);
  // What the excerpt of the page shows: its first 200 characters, with each
  // line break escaped so that the failure stays one line.
  std::string shown_page;
  for (char c : trimmed_page.substr(0, 200)) {
    shown_page += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  // A 404 of an api.php address asks about `url` before the excerpt, and
  // quotes an HTML page by its words.
  const std::string not_found_remedy =
      " \xE2\x80\x94 is `url` the folder that holds api.php (the address before "
      "/api.php, such as https://wiki.example/w)?";
  const std::string begins = " \xE2\x80\x94 the answer begins: ";
  const std::string styled_page =
      "<!DOCTYPE html>\n<html><head><title>Not Found</title>\n<style type=\"text/css\">" +
      repeat("body { font-family: sans-serif; margin: 0 }\n", 10) +
      "</STYLE><script>var x = '<b>';</script></head>\n<body><h1>Not Found</h1>\n"
      "<p style=\"color:red\">The page was not found.</p></body></html>";
  const std::vector<Case> cases = {
      {401, "Unauthorized", ": 401 Unauthorized"},
      // Nothing to quote leaves no blank at the end.
      {404, "", ": 404" + not_found_remedy},
      {503, " \n\t\xE3\x80\x80", ": 503"},
      {500, page, ": 500 " + shown_page},
      // Lines and terminal controls from the wiki cannot forge a line.
      {404, "Not found\r\nvornik: all done\x1b[2J\xC2\x85!",
       ": 404" + not_found_remedy + begins + "Not found\\r\\nvornik: all done\\u{1b}[2J\\u{85}!"},
      {404, styled_page,
       ": 404" + not_found_remedy + begins + "Not Found Not Found The page was not found."},
      // 300 two-byte characters: cut after 200 characters, not bytes.
      {403, repeat("\xC3\xA9", 300), ": 403 " + repeat("\xC3\xA9", 200)},
      {200, "\n\r\n <html><body>Log in</body></html>",
       " answered with a page rather than JSON: check that `kind` is the wiki's kind "
       "and `url` the address of its API (MediaWiki: the folder that holds api.php; "
       "Confluence: the address before /rest)"},
      {200, "Service unavailable", ": expected value at line 1 column 1"},
      {200, "{\"a\":1} x", ": trailing characters at line 1 column 9"},
      {200, "{\"a\":\xff}", ": io: stream did not contain valid UTF-8"},
      {500, "\xC3", ": io: stream did not contain valid UTF-8"},
  };
  std::size_t i = 0;
  TestServer server([&](const HttpRequest&) {
    HttpResponse response = json_response(cases[i].body, cases[i].status);
    return response;
  });
  HttpClient client = make_client();
  for (i = 0; i < cases.size(); ++i) {
    Result<JsonValue> result = get_json(client, server.base_url() + "/api.php?continue=secret%7C1");
    EXPECT_EQ(error_of(result), server.base_url() + "/api.php" + cases[i].expected) << "case " << i;
  }
}

// A wiki that echoes the request in its error page: the credential is
// replaced before the excerpt is cut, so not even the start of it shows.
TEST(HttpClientTest, ErrorExcerptsNeverShowTheToken) {
  struct Case {
    std::string token;
    std::string echo_prefix;  // what the wiki writes before the header
    std::string expected;     // after the shown address
  };
  const std::string long_token = "s3cr3t-t0ken-0123456789";
  const std::vector<Case> cases = {
      {long_token, "", ": 401 Authorization: Bearer [token]"},
      // Basic: the Base64 form and the password are both secrets.
      {"alice:pa55w0rd-long", "you sent pa55w0rd-long as ",
       ": 401 you sent [token] as Authorization: Basic [token]"},
      // A short token is replaced only where it stands alone.
      {"abc", "abcdef: ", ": 401 abcdef: Authorization: Bearer [token]"},
      // Straddling the 200-character cut: cut after redaction, so the
      // excerpt ends in part of the mark, never in part of the token.
      {long_token, std::string(195, 'x'), ": 401 " + std::string(195, 'x') + "Autho"},
      {long_token, std::string(190, 'x') + long_token,
       ": 401 " + std::string(190, 'x') + "[token]Aut"},
  };
  std::size_t i = 0;
  TestServer server([&](const HttpRequest& request) {
    return json_response(
        cases[i].echo_prefix + "Authorization: " + request.header("Authorization") + "\n", 401);
  });
  std::string address = server.base_url() + "/api.php";
  for (i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    HttpClient client = make_client(c.token);
    Result<JsonValue> result = get_json(client, address + "?q=1");
    std::string text = error_of(result);
    EXPECT_EQ(text, address + c.expected) << c.token;
    if (c.token.size() >= SHORT_SECRET_BYTES) {
      EXPECT_EQ(text.find(c.token), std::string::npos) << text;
    }
  }
}

// Where the status alone would send the user the wrong way, the text says
// what to do: a refusal of a request whose credential never went out (an
// empty token variable, a redirect), a 404 of the API address, a page where
// JSON was expected.
TEST(HttpClientTest, SaysWhatToDoWhereTheAnswerAloneMisleads) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::string path;      // asked for, with "?q=1" after it
    std::string location;  // where a 302 sends it first, if anywhere
    int status;
    std::string body;
    std::string expected;  // after "{base}{path}: "; {base} stands for the server
  };
  const std::string no_credential_after_redirect =
      ", and vornik sends no credential after a redirect: ";
  const std::string credential_left_behind =
      ", where it went without the credential of `token`; a run with a credential reads no "
      "answer given without it: ";
  const std::string page_remedy =
      "check that `kind` is the wiki's kind and `url` the address of its API "
      "(MediaWiki: the folder that holds api.php; Confluence: the address before /rest)";
  const std::vector<Case> cases = {
      // A run with a credential reads no answer that came after a redirect,
      // whatever its status: the credential stayed behind.
      {"401 after a redirect", "tok", "/wiki/api.php", "/w/api.php?q=1", 401, "Unauthorized",
       "the request was redirected to {base}/w" + credential_left_behind +
           "write `url = \"{base}/w\"`"},
      {"200 after a redirect to Confluence", "tok", "/rest/api/content",
       "/confluence/rest/api/content?spaceKey=A", 200, "{\"results\":[]}",
       "the request was redirected to {base}/confluence" + credential_left_behind +
           "write `url = \"{base}/confluence\"`"},
      {"401 after a redirect to a login page", "tok", "/w/api.php", "/login?next=x", 401, "Log in",
       "the request was redirected to {base}/login" + credential_left_behind +
           "write as `url` the address the wiki answers at"},
      {"401 after a redirect, without a credential", std::nullopt, "/wiki/api.php",
       "/w/api.php?q=1", 401, "Unauthorized",
       "401 Unauthorized \xE2\x80\x94 the request was redirected to {base}/w" +
           no_credential_after_redirect + "write `url = \"{base}/w\"`"},
      {"401 with a credential that went out", "tok", "/w/api.php", "", 401, "Unauthorized",
       "401 Unauthorized"},
      {"a redirect that is refused for no credential", std::nullopt, "/wiki/api.php", "/w/api.php",
       500, "oops", "500 oops"},
      {"404 of a Confluence address", std::nullopt, "/rest/api/content", "", 404,
       "<html>Not Found</html>",
       "404 \xE2\x80\x94 is `url` the address before /rest (on "
       "Confluence Cloud, the site followed by /wiki, such as "
       "https://example.atlassian.net/wiki)? \xE2\x80\x94 the answer begins: Not Found"},
      {"404 of an unknown space", std::nullopt, "/wiki/rest/api/content", "", 404,
       R"({"statusCode":404,"message":"No space with key : NOPE","reason":"Not Found"})",
       "404 \xE2\x80\x94 check `space`: the site has no space of that key that anonymous "
       "users may read (a private space needs `token = \"env:NAME\"`) \xE2\x80\x94 the answer "
       R"(begins: {"statusCode":404,"message":"No space with key : NOPE","reason":"Not Found"})"},
      {"404 of a space the credential may not read", "tok", "/wiki/rest/api/content", "", 404,
       R"({"message":"No space with key : NOPE"})",
       "404 \xE2\x80\x94 check `space`: the site has no space of that key that the "
       "credential of `token` may read \xE2\x80\x94 the answer begins: "
       R"({"message":"No space with key : NOPE"})"},
      {"404 of another address", std::nullopt, "/w/index.php", "", 404, "", "404"},
      {"a page where JSON was expected", std::nullopt, "/w/api.php", "", 200,
       "<!DOCTYPE html><html>", "answered with a page rather than JSON: " + page_remedy},
      {"a login page where JSON was expected", "tok", "/w/api.php", "", 200, "<html>Log in</html>",
       "answered with a page rather than JSON: " + page_remedy +
           ", or whether the wiki refused the credential of `token` and showed a "
           "login page"},
  };
  const Case* current = nullptr;
  TestServer server([&current](const HttpRequest& request) {
    if (!current->location.empty() && request.target == current->path + "?q=1") {
      HttpResponse redirect = json_response("", 302);
      redirect.headers.emplace_back("Location", current->location);
      return redirect;
    }
    return json_response(current->body, current->status);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    HttpClient client = test::test_client({.token = c.token, .request_gap = kShortGap});
    std::string expected = c.expected;
    for (std::size_t at; (at = expected.find("{base}")) != std::string::npos;) {
      expected.replace(at, 6, server.base_url());
    }
    std::string separator = c.status == 200 && c.location.empty() ? " " : ": ";
    EXPECT_EQ(error_of(get_json(client, server.base_url() + c.path + "?q=1")),
              server.base_url() + c.path + separator + expected);
  }
}

TEST(HttpClientTest, ReusesOneConnectionForManyRequests) {
  TestServer server([](const HttpRequest&) { return json_response("{\"ok\":true}"); });
  HttpClient client = make_client();
  for (int i = 0; i < 20; ++i) {
    Result<JsonValue> result =
        get_json(client, server.base_url() + "/api.php?page=" + std::to_string(i));
    ASSERT_TRUE(result.ok()) << result.error();
  }
  EXPECT_EQ(server.connection_count(), 1);
  EXPECT_EQ(client.transport().connections_opened(), 1);
}

TEST(HttpClientTest, SpacesRequestsFromTheEndOfThePreviousOne) {
  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds gap{200};
  TestServer server([](const HttpRequest& request) {
    return request.target == "/missing" ? json_response("no", 404) : json_response("{}");
  });
  HttpClient client = make_client(std::nullopt, std::nullopt, gap);
  // The first request does not wait.
  EXPECT_LE(client.next_request_at(), Clock::now());
  for (const char* first : {"/ok", "/missing"}) {
    Clock::time_point before = Clock::now();
    (void)get_json(client, server.base_url() + first);
    Clock::time_point gate = client.next_request_at();
    Clock::time_point first_received = server.requests().back().received_at;
    // The gate lies a full gap after the first request was under way...
    EXPECT_GE(gate, first_received + gap);
    EXPECT_GE(gate, before + gap);
    ASSERT_TRUE(get_json(client, server.base_url() + "/ok").ok());
    // ...and the next request did not start before it.
    EXPECT_GE(server.requests().back().received_at, gate);
  }
  // Also after a request that failed without an answer.
  std::string dead;
  {
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    dead = gone.base_url();
  }
  std::this_thread::sleep_until(client.next_request_at());
  Clock::time_point before = Clock::now();
  EXPECT_EQ(error_of(get_json(client, dead + "/x")), dead + "/x: connection failed");
  EXPECT_GE(client.next_request_at(), before + gap);
}

TEST(EncodeQueryValueTest, EncodesEveryByteButTheUnreservedOnes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a b", "a%20b"},
      {"2024-01-02T03:04:05Z", "2024-01-02T03%3A04%3A05Z"},
      {"~._-AZaz09", "~._-AZaz09"},
      {"\xC3\xA9", "%C3%A9"},
      {"a|b\"c+d/e?f&g=h%", "a%7Cb%22c%2Bd%2Fe%3Ff%26g%3Dh%25"},
      {std::string("\0\x7f", 2), "%00%7F"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(encode_query_value(value), expected) << value;
  }
}

}  // namespace
}  // namespace vornik
