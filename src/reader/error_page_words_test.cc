#include "src/reader/error_page_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/reader/wiki_get.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

namespace vornik {
namespace {

using test::HttpRequest;
using test::json_response;
using test::TestServer;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

RequestFailure answered(RequestFailureKind kind, int status, std::string body) {
  RequestFailure failure{kind, "http://wiki.example/api.php"};
  failure.status = status;
  failure.excerpt = "as it came";
  failure.body = std::move(body);
  return failure;
}

// Only a 404's HTML page is read by its words: the page is most likely the
// web server's own, while any other status may bring the wiki's own words.
TEST(ErrorPageWordsTest, QuotesA404PageByItsWords) {
  struct Case {
    const char* name;
    RequestFailure failure;
    std::string excerpt;
  };
  const std::string styled_page =
      "<!DOCTYPE html>\n<html><head><title>Not Found</title>\n<style type=\"text/css\">" +
      repeat("body { font-family: sans-serif; margin: 0 }\n", 10) +
      "</STYLE><script>var x = '<b>';</script></head>\n<body><h1>Not Found</h1>\n"
      "<p style=\"color:red\">The page was not found.</p></body></html>";
  const std::vector<Case> cases = {
      {"a styled page", answered(RequestFailureKind::error_status, 404, "\n " + styled_page),
       "Not Found Not Found The page was not found."},
      {"words cut and escaped",
       answered(RequestFailureKind::error_status, 404,
                "<p>" + repeat("x", 198) + "\x1b" + "yz</p>"),
       repeat("x", 198) + "\\u{1b}y"},
      {"a 404 in plain text", answered(RequestFailureKind::error_status, 404, "Not Found"),
       "as it came"},
      {"another status's page", answered(RequestFailureKind::error_status, 500, "<p>oops</p>"),
       "as it came"},
      {"a web page where JSON was expected",
       answered(RequestFailureKind::web_page, 404, "<p>login</p>"), "as it came"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_error_page_words(c.failure, {}).excerpt, c.excerpt) << c.name;
  }
}

// A wiki that echoes the credential in its 404 page: the page is redacted
// in its markup by the client and in its words here, and only then cut, so
// that neither the token nor its start shows, whichever way it was written.
TEST(ErrorPageWordsTest, ShowsNoWrittenFormOfTheToken) {
  const std::string token = "s3cr3t-t0ken-0123456789";
  const std::string words(190, 'x');
  struct Case {
    const char* name;
    std::string page;
    std::string text;  // after "{address}: 404 "
  };
  std::string references;
  for (char c : token) references += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
  const std::vector<Case> cases = {
      {"as references after 190 characters",
       "<html><body><p>" + words + " " + references + " more</p></body></html>",
       words + " [token] m"},
      // The markup splits the token; its words join it again.
      {"split by markup", "<p>" + token.substr(0, 6) + "<b></b>" + token.substr(6) + "</p>",
       "[token]"},
      // White space the words run together: the markup keeps it whole.
      {"across white space the words fold", "<p>a " + token + "\n</p>", "a [token]"},
  };
  std::size_t i = 0;
  TestServer server([&](const HttpRequest&) { return json_response(cases[i].page, 404); });
  HttpClient client = test::test_client({.token = token});
  for (i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Result<JsonAnswer> answer = get_wiki_object(client, server.base_url() + "/api.php?q", {});
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), server.base_url() + "/api.php: 404 " + c.text) << c.name;
    EXPECT_EQ(answer.error().find(token.substr(0, 4)), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace vornik
