#include "src/http/http_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/text/redaction.h"
#include "src/http/credentials.h"
#include "src/http/http_transport.h"
#include "src/http/root_certificates.h"
#include "tests/support/json_equality.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

namespace vornik {
namespace {

using test::get_json;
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

std::string error_of(const Result<JsonValue, RequestFailure>& result) {
  return test::transfer_failure_of(result);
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
            JsonValue(JsonObject{{"pages", JsonValue(JsonArray{JsonValue(std::uint64_t{1}),
                                                               JsonValue(std::uint64_t{2})})}})}})},
      {"[1,\"a\"]", JsonValue(JsonArray{JsonValue(std::uint64_t{1}), JsonValue("a")})},
      {"\"text\"", JsonValue("text")},
      {"null", JsonValue(nullptr)},
      {" \r\n\t{} \n\n", JsonValue(JsonObject{})},
  };
  std::string body;
  TestServer server([&body](const HttpRequest&) { return json_response(body); });
  HttpClient client = make_client();
  for (const Case& c : cases) {
    body = c.body;
    Result<JsonValue, RequestFailure> result = get_json(client, server.base_url() + "/w/api.php");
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
    std::string facts;  // test::facts_of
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
  // A 404 quotes an HTML page by its words.
  const std::string styled_page =
      "<!DOCTYPE html>\n<html><head><title>Not Found</title>\n<style type=\"text/css\">" +
      repeat("body { font-family: sans-serif; margin: 0 }\n", 10) +
      "</STYLE><script>var x = '<b>';</script></head>\n<body><h1>Not Found</h1>\n"
      "<p style=\"color:red\">The page was not found.</p></body></html>";
  const std::vector<Case> cases = {
      {401, "Unauthorized", "error_status; status 401; excerpt \"Unauthorized\""},
      // Nothing to quote.
      {404, "", "error_status; status 404"},
      {503, " \n\t\xE3\x80\x80", "error_status; status 503"},
      {500, page, "error_status; status 500; excerpt \"" + shown_page + "\""},
      // Lines and terminal controls from the wiki cannot forge a line.
      {404, "Not found\r\nvornik: all done\x1b[2J\xC2\x85!",
       "error_status; status 404; excerpt \"Not found\\r\\nvornik: all done\\u{1b}[2J\\u{85}!\""},
      {404, styled_page,
       "error_status; status 404; excerpt \"Not Found Not Found The page was not found.\""},
      // 300 two-byte characters: cut after 200 characters, not bytes.
      {403, repeat("\xC3\xA9", 300),
       "error_status; status 403; excerpt \"" + repeat("\xC3\xA9", 200) + "\""},
      {200, "\n\r\n <html><body>Log in</body></html>", "web_page; status 200"},
      {200, "Service unavailable",
       "not_json; description \"expected value at line 1 column 1\"; status 200"},
      {200, "{\"a\":1} x",
       "not_json; description \"trailing characters at line 1 column 9\"; status 200"},
      {200, "{\"a\":\xff}", "not_utf8; status 200"},
      {500, "\xC3", "not_utf8; status 500"},
  };
  std::size_t i = 0;
  TestServer server([&](const HttpRequest&) {
    HttpResponse response = json_response(cases[i].body, cases[i].status);
    return response;
  });
  HttpClient client = make_client();
  for (i = 0; i < cases.size(); ++i) {
    Result<JsonValue, RequestFailure> result =
        get_json(client, server.base_url() + "/api.php?continue=secret%7C1");
    ASSERT_FALSE(result.ok()) << "case " << i;
    EXPECT_EQ(result.error().address, server.base_url() + "/api.php") << "case " << i;
    EXPECT_EQ(test::facts_of(result.error()), cases[i].facts) << "case " << i;
  }
}

// A wiki that echoes the request in its error page: the credential is
// replaced before the excerpt is cut, so not even the start of it shows.
TEST(HttpClientTest, ErrorExcerptsNeverShowTheToken) {
  struct Case {
    std::string token;
    std::string echo_prefix;  // what the wiki writes before the header
    std::string excerpt;
  };
  const std::string long_token = "s3cr3t-t0ken-0123456789";
  const std::vector<Case> cases = {
      {long_token, "", "Authorization: Bearer [token]"},
      // Basic: the Base64 form and the password are both secrets.
      {"alice:pa55w0rd-long", "you sent pa55w0rd-long as ",
       "you sent [token] as Authorization: Basic [token]"},
      // A short token is replaced only where it stands alone.
      {"abc", "abcdef: ", "abcdef: Authorization: Bearer [token]"},
      // Straddling the 200-character cut: cut after redaction, so the
      // excerpt ends in part of the mark, never in part of the token.
      {long_token, std::string(195, 'x'), std::string(195, 'x') + "Autho"},
      {long_token, std::string(190, 'x') + long_token, std::string(190, 'x') + "[token]Aut"},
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
    Result<JsonValue, RequestFailure> result = get_json(client, address + "?q=1");
    ASSERT_FALSE(result.ok()) << c.token;
    const RequestFailure& failure = result.error();
    EXPECT_EQ(failure.status, 401);
    EXPECT_EQ(failure.excerpt, c.excerpt) << c.token;
    if (c.token.size() >= SHORT_SECRET_BYTES) {
      EXPECT_EQ(failure.excerpt.find(c.token), std::string::npos) << failure.excerpt;
      EXPECT_EQ(failure.body.find(c.token), std::string::npos) << failure.body;
    }
  }
}

// Each character of a text as an HTML numeric reference.
std::string as_references(std::string_view text) {
  std::string out;
  for (char c : text) out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
  return out;
}

// A wiki that echoes the credential in a written form a reader decodes:
// the excerpt is taken from the answer as it will be read, redacted there,
// and only then cut, so that no decoding gives back any of it.
TEST(HttpClientTest, ErrorExcerptsShowNoWrittenFormOfTheToken) {
  struct Case {
    const char* name;
    std::string token;
    int status;
    std::function<std::string(const std::string& authorization)> body;
    std::string excerpt;
  };
  const std::string basic = "alice:s3cret/pass>?";  // its Base64 holds "/" and "="
  const std::string bearer = "s3cr3t-t0ken-0123456789";
  const std::string words(190, 'x');
  const std::vector<Case> cases = {
      {"a 403 page as HTML encoders write it", basic, 403,
       [](const std::string& authorization) {
         std::string written;
         for (char c : authorization) {
           written += c == '/' ? "&#x2F;" : c == '=' ? "&#x3D;" : std::string(1, c);
         }
         return "<p>Authorization: " + written + "</p>";
       },
       "<p>Authorization: Basic [token]</p>"},
      {"a 404 page with the token as references after 190 characters", bearer, 404,
       [&](const std::string&) {
         return "<html><body><p>" + words + " " + as_references(bearer) + " more</p></body></html>";
       },
       words + " [token] m"},
      {"named references, no semicolon, hex", bearer, 401,
       [&](const std::string&) { return "token=&#x73;3cr3t&#45t0ken&#x2d;0123456789&sol;"; },
       "token=[token]&sol;"},
      {"a JSON error answer, escaped", bearer, 500,
       [](const std::string&) {
         return R"({"error":"bad token \u0073\u0033cr3t\u002dt0ken\u002d0123456789"})";
       },
       R"({"error":"bad token [token]"})"},
      {"an address echoed percent-encoded", basic, 400,
       [](const std::string&) { return "GET /?token=alice%3As3cret%2fpass%3E%3F failed"; },
       "GET /?token=[token] failed"},
      {"the Base64 of the whole header line", bearer, 401,
       [](const std::string& authorization) {
         return "header " + encode_base64("Authorization: " + authorization + "\n");
       },
       // "s3" and a line feed stay: no four characters of the token.
       "header QXV0aG9yaXphdGlvbjogQmVhcmVyIHMz[token]Cg=="},
  };
  std::size_t i = 0;
  TestServer server([&](const HttpRequest& request) {
    return json_response(cases[i].body(request.header("Authorization")), cases[i].status);
  });
  for (i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    HttpClient client = make_client(c.token);
    Result<JsonValue, RequestFailure> result = get_json(client, server.base_url() + "/api.php");
    ASSERT_FALSE(result.ok());
    const RequestFailure& failure = result.error();
    if (!c.excerpt.empty()) {
      EXPECT_EQ(failure.excerpt, c.excerpt);
    }
    // Nothing of the token in it, as it stands or Base64-decoded.
    EXPECT_EQ(failure.excerpt.find(c.token.substr(0, 4)), std::string::npos) << failure.excerpt;
    EXPECT_EQ(failure.excerpt.find(encode_base64(c.token).substr(4, 8)), std::string::npos)
        << failure.excerpt;
    EXPECT_NE(failure.excerpt.find("[token]"), std::string::npos) << failure.excerpt;
  }
  // A Location that holds the credential: libcurl's address made from it
  // ends at the "#" in it, so only its start would be left to show.
  {
    TestServer redirecting([](const HttpRequest& request) {
      if (request.target.starts_with("/moved")) return json_response("{}");
      HttpResponse moved = json_response("", 302);
      moved.headers.emplace_back("Location", "/moved/s3cr3t#t0ken-0123456789/api.php");
      return moved;
    });
    HttpClient client = make_client("s3cr3t#t0ken-0123456789");
    Result<JsonValue, RequestFailure> result =
        get_json(client, redirecting.base_url() + "/api.php");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().redirected_to, "[token]");
  }
  // A credential holding a "?" in an address a wiki gave (a next link): the
  // address is redacted whole before it is cut at its query.
  HttpClient client = make_client("abcdefgh?ijklmnop");
  EXPECT_EQ(shown_address(client, "http://127.0.0.1/x/abcdefgh?ijklmnop/y?q=1"),
            "http://127.0.0.1/x/[token]/y");
}

// What a reader needs to say what to do where the status alone would send
// the user the wrong way: where redirects led (a credential never goes
// after them), whether the credential went out, the body of a 404.
TEST(HttpClientTest, GivesTheFactsOfARedirectAndACredential) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::string path;      // asked for, with "?q=1" after it
    std::string location;  // where a 302 sends it first, if anywhere
    int status;
    std::string body;
    std::string facts;  // test::facts_of; {base} stands for the server
  };
  const std::vector<Case> cases = {
      // A run with a credential reads no answer that came after a redirect,
      // whatever its status: the credential stayed behind.
      {"401 after a redirect", "tok", "/wiki/api.php", "/w/api.php?q=1", 401, "Unauthorized",
       "credentialed_redirect; status 401; redirected to {base}/w/api.php?q=1; credential sent"},
      {"200 after a redirect", "tok", "/rest/api/content",
       "/confluence/rest/api/content?spaceKey=A", 200, "{\"results\":[]}",
       "credentialed_redirect; status 200; redirected to "
       "{base}/confluence/rest/api/content?spaceKey=A; credential sent"},
      {"401 after a redirect, without a credential", std::nullopt, "/wiki/api.php",
       "/w/api.php?q=1", 401, "Unauthorized",
       "error_status; status 401; excerpt \"Unauthorized\"; redirected to {base}/w/api.php?q=1"},
      {"401 with a credential that went out", "tok", "/w/api.php", "", 401, "Unauthorized",
       "error_status; status 401; excerpt \"Unauthorized\"; credential sent"},
      {"404 of a space", "tok", "/wiki/rest/api/content", "", 404,
       R"({"message":"No space with key : NOPE"})",
       R"(error_status; status 404; excerpt "{"message":"No space with key : NOPE"}"; )"
       "credential sent"},
      {"a page where JSON was expected", std::nullopt, "/w/api.php", "", 200,
       "<!DOCTYPE html><html>", "web_page; status 200"},
      {"a login page where JSON was expected", "tok", "/w/api.php", "", 200, "<html>Log in</html>",
       "web_page; status 200; credential sent"},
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
    std::string expected = c.facts;
    for (std::size_t at; (at = expected.find("{base}")) != std::string::npos;) {
      expected.replace(at, 6, server.base_url());
    }
    Result<JsonValue, RequestFailure> result =
        get_json(client, server.base_url() + c.path + "?q=1");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().address, server.base_url() + c.path);
    EXPECT_EQ(test::facts_of(result.error()), expected);
    if (c.status == 404) {
      EXPECT_EQ(result.error().body, c.body);
    }
  }
}

TEST(HttpClientTest, ReusesOneConnectionForManyRequests) {
  TestServer server([](const HttpRequest&) { return json_response("{\"ok\":true}"); });
  HttpClient client = make_client();
  for (int i = 0; i < 20; ++i) {
    Result<JsonValue, RequestFailure> result =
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
  EXPECT_EQ(error_of(get_json(client, dead + "/x")), dead + "/x: " + test::refused_at(dead));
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
