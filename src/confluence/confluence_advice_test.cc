#include "src/confluence/confluence_advice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

const std::string API = "https://example.atlassian.net/wiki/rest/api/content";

TEST(ConfluenceAdviceTest, TheUrlIsTheAddressBeforeRest) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://example.atlassian.net/wiki/rest/api/content?spaceKey=A",
       "https://example.atlassian.net/wiki"},
      {"http://127.0.0.1:8090/confluence/rest/api/content/search?cql=x",
       "http://127.0.0.1:8090/confluence"},
      {"https://example.atlassian.net/wiki/rest/other", std::nullopt},
      {"https://login.example/sso?next=/rest/api/", std::nullopt},
  };
  for (const auto& [address, url] : cases) EXPECT_EQ(confluence_url_for(address), url) << address;
}

// A 404 of the API: no such space (readable with the credential sent, or
// anonymously), or no API at the address.
TEST(ConfluenceAdviceTest, SaysWhatA404Means) {
  struct Case {
    const char* name;
    std::string body;
    bool credential_sent;
    std::string remedy;
  };
  const std::string space_body = R"({"statusCode":404,"message":"No space with key : NOPE"})";
  const std::vector<Case> cases = {
      {"no API", "Not Found", false,
       "is `url` the address before /rest (on Confluence Cloud, the site followed by /wiki, "
       "such as https://example.atlassian.net/wiki)?"},
      {"no space readable anonymously", space_body, false,
       "check `space`: the site has no space of that key that anonymous users may read (a "
       "private space needs `token = \"env:NAME\"`)"},
      {"no space the credential may read", space_body, true,
       "check `space`: the site has no space of that key that the credential of `token` may "
       "read"},
  };
  const std::string dash = " \xE2\x80\x94 ";
  for (const Case& c : cases) {
    RequestFailure failure{RequestFailureKind::error_status, API};
    failure.status = 404;
    failure.body = c.body;
    failure.excerpt = c.body;
    failure.credential_sent = c.credential_sent;
    EXPECT_EQ(request_failure_text(failure, CONFLUENCE_ADVICE).text,
              API + ": 404" + dash + c.remedy + dash + "the answer begins: " + c.body)
        << c.name;
  }
}

TEST(ConfluenceAdviceTest, NamesTheUrlARedirectLedTo) {
  RequestFailure left_behind{RequestFailureKind::credentialed_redirect, API};
  left_behind.status = 200;
  left_behind.credential_sent = true;
  left_behind.redirected_to = "https://wiki.example/confluence/rest/api/content?spaceKey=A";
  EXPECT_EQ(request_failure_text(left_behind, CONFLUENCE_ADVICE).text,
            API +
                ": the request was redirected to https://wiki.example/confluence, where it went "
                "without the credential of `token`; a run with a credential reads no answer "
                "given without it: write `url = \"https://wiki.example/confluence\"`");
}

}  // namespace
}  // namespace vornik
