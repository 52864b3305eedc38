/*
 * Holds InProcessRequests to the behaviour of HttpClient. The first test gives one handler to both
 * a TestServer and the in-process requests, reduces each result to a text with outcome_of() and
 * compares the two, so no expected text is written out by hand. The other tests cover what has no
 * HTTP counterpart here: queued failures, and the targets recorded when rules add parameters.
 */
#include "tests/support/in_process_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json_writer.h"
#include "src/http/http_client.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_server.h"

namespace vornik::test {
namespace {

// Appends to the headers already there, so the content type of a page or JSON answer is kept.
HttpResponse with_header(HttpResponse response, std::string name, std::string value) {
  response.headers.emplace_back(std::move(name), std::move(value));
  return response;
}

HttpResponse page(std::string body, int status) {
  HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/html"}};
  response.body = std::move(body);
  return response;
}

// What a request came to, with the wiki's address written as {wiki}: the
// answer's JSON and headers, or the failure's facts.
std::string outcome_of(const Result<JsonAnswer, RequestFailure>& result, const std::string& base) {
  // The two sides answer at different base addresses, which would make equal outcomes differ.
  // Searching again from the start ends because "{wiki}" does not contain the address it replaces.
  auto unbased = [&base](std::string text) {
    for (std::size_t at = text.find(base); at != std::string::npos; at = text.find(base)) {
      text.replace(at, base.size(), "{wiki}");
    }
    return text;
  };
  if (!result.ok()) return unbased(result.error().address + " (" + facts_of(result.error()) + ")");
  std::string text = to_json_text(result->json);
  // Each optional part is written only when present, so a header that one side drops shows up as a
  // difference in the text.
  if (result->redirected_to) text += "; redirected to " + *result->redirected_to;
  if (result->date_header) text += "; date " + *result->date_header;
  if (result->retry_after_header) text += "; retry after " + *result->retry_after_header;
  return unbased(text);
}

// The in-process requests must read an answer as the client does over HTTP:
// the readers' tests that moved off their servers see the same answers and
// failures.
TEST(InProcessRequests, ReadAnAnswerAsTheClientReadsIt) {
  struct Case {
    const char* name;
    HttpResponse response;
    // Null means the case runs without a credential on both sides.
    const char* token = nullptr;
  };
  const std::vector<Case> cases = {
      {"JSON",
       with_header(json_response("{\"a\":[1,2]}"), "Date", "Tue, 15 Dec 2026 12:00:00 GMT")},
      {"a list", json_response("[1]")},
      {"an error status", json_response("  {\"error\":\"no\"}\n", 500)},
      {"a wait asked", with_header(json_response("{}", 503), "Retry-After", "7")},
      {"a 404 page",
       page("<html><body><h1>Not Found</h1><p>No such thing.</p></body></html>", 404)},
      {"a web page", page("<!DOCTYPE html><html><p>Log in</p></html>", 200)},
      {"not JSON", json_response("{\"a\":", 200)},
      {"not UTF-8", json_response("{\"a\":\"\xFF\"}")},
      {"the credential in an answer", json_response("token s3cr3t-t0ken here", 403),
       "s3cr3t-t0ken"},
      {"a redirect", with_header(json_response("", 301), "Location", "/w/api.php?moved=1")},
      {"a redirect with a credential",
       with_header(json_response("", 302), "Location", "/w/api.php?moved=1"), "t0ken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first request goes to "/api.php" and gets the case's response. Only a followed redirect
    // reaches "/w/", where a fixed answer ends the chain.
    auto handler = [&c](const HttpRequest& request) {
      if (request.target.starts_with("/w/")) return json_response("{\"moved\":true}");
      return c.response;
    };
    std::optional<std::string> token;
    if (c.token != nullptr) token = c.token;

    // Both the server and the in-process requests get this same handler, so a difference in
    // outcome can only come from how the answer is carried and read.
    TestServer server(handler);
    HttpClient client = test_client({.token = token});
    std::string over_http = outcome_of(
        get_json_object(client, server.base_url() + "/api.php?action=query"), server.base_url());

    InProcessRequests in_process(handler, {.token = token});
    std::string inside =
        outcome_of(get_json_object(in_process, in_process.base_url() + "/api.php?action=query"),
                   in_process.base_url());

    EXPECT_EQ(inside, over_http);
    // Equal outcomes could hide a different path to them. For the redirect cases the in-process
    // list is "/api.php?action=query" and then "/w/api.php?moved=1", and the server must have seen
    // the same.
    EXPECT_EQ(in_process.targets(), server.targets());
  }
}

TEST(InProcessRequests, GiveTheFailuresNoAnswerMakes) {
  InProcessRequests wiki([](const HttpRequest&) { return json_response("{}"); }, {.token = "t"});
  RequestFailure refused;
  refused.kind = RequestFailureKind::transfer;
  refused.description = "connection refused";
  RequestFailure plain;
  plain.kind = RequestFailureKind::without_tls;
  plain.address = "https://elsewhere";
  // One failure has no address and the other has its own, so both the filling in and the keeping
  // of an address are checked.
  wiki.fail_next({refused, plain});

  Result<JsonAnswer, RequestFailure> first = wiki.get(wiki.base_url() + "/api.php?a=1");
  ASSERT_FALSE(first.ok());
  // The filled-in address is the one asked for without its query: "?a=1" is not shown.
  EXPECT_EQ(first.error().address, wiki.base_url() + "/api.php");
  EXPECT_EQ(first.error().description, "connection refused");
  Result<JsonAnswer, RequestFailure> second = wiki.get(wiki.base_url() + "/api.php");
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().kind, RequestFailureKind::without_tls);
  EXPECT_EQ(second.error().address, "https://elsewhere");
  // With both failures used up, the third request reaches the handler again.
  EXPECT_TRUE(wiki.get(wiki.base_url() + "/api.php").ok());
  // Failed requests are recorded with their full query, so three calls give three targets.
  EXPECT_EQ(wiki.targets(), (std::vector<std::string>{"/api.php?a=1", "/api.php", "/api.php"}));
}

TEST(InProcessRequests, AddTheReadersParametersToEveryRequest) {
  InProcessRequests wiki([](const HttpRequest&) { return json_response("{}"); });
  // The handler ignores what it is sent, so the effect of the rules is checked on the recorded
  // targets: "&" joins the parameter to an existing query, "?" starts a new one.
  wiki.set_rules(RequestRules{{}, "maxlag=5"});
  ASSERT_TRUE(wiki.get(wiki.base_url() + "/api.php?a=1").ok());
  ASSERT_TRUE(wiki.get(wiki.base_url() + "/api.php").ok());
  EXPECT_EQ(wiki.targets(),
            (std::vector<std::string>{"/api.php?a=1&maxlag=5", "/api.php?maxlag=5"}));
}

}  // namespace
}  // namespace vornik::test
