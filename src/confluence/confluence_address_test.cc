// The joining of next links and of page addresses to the wiki address, the
// links refused, and the CQL date bound. The request addresses themselves are
// pinned in confluence_requests_test.cc.
#include "src/confluence/confluence_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vornik {
namespace {

TEST(NextPageAddress, ContinuesEveryRealSiteShape) {
  struct Case {
    const char* wiki;
    const char* next;
    const char* expected;
  };
  const Case cases[] = {
      // Cloud: links are relative to the context path /wiki.
      {"https://acme.atlassian.net/wiki", "/rest/api/content?next=true&limit=50&start=50",
       "https://acme.atlassian.net/wiki/rest/api/content?next=true&limit=50&start=50"},
      {"https://acme.atlassian.net/wiki//", "/rest/api/content?start=50",
       "https://acme.atlassian.net/wiki/rest/api/content?start=50"},
      {"https://acme.atlassian.net/wiki",
       "/rest/api/content/search?next=true&cursor=_f_NTA%3D&cql=a%20b",
       "https://acme.atlassian.net/wiki/rest/api/content/search?next=true&cursor=_f_NTA%3D"
       "&cql=a%20b"},
      // Through Atlassian's API gateway.
      {"https://api.atlassian.com/ex/confluence/0a1b/wiki", "/rest/api/content?start=50",
       "https://api.atlassian.com/ex/confluence/0a1b/wiki/rest/api/content?start=50"},
      // Data Center, under a context path or at the root.
      {"https://intra.example.org/confluence", "/rest/api/content?limit=50&start=50",
       "https://intra.example.org/confluence/rest/api/content?limit=50&start=50"},
      {"https://intra.example.org", "/rest/api/content?start=50",
       "https://intra.example.org/rest/api/content?start=50"},
      {"http://127.0.0.1:8090", "/rest/api/content?start=50",
       "http://127.0.0.1:8090/rest/api/content?start=50"},
      // A link that starts with the address's own path joins its origin,
      // never doubled into /wiki/wiki.
      {"http://wiki.example/wiki", "/wiki/rest/api/content?start=50",
       "http://wiki.example/wiki/rest/api/content?start=50"},
      {"https://h/confluence", "/confluence/rest/api/content?start=50",
       "https://h/confluence/rest/api/content?start=50"},
      // Percent-encoded bytes, and ";" or "/" in the query, are the query's.
      {"https://h/wiki", "/rest/api/content/search?cql=space%3D%22A%2FB%22;x&cursor=..%2f",
       "https://h/wiki/rest/api/content/search?cql=space%3D%22A%2FB%22;x&cursor=..%2f"},
      {"https://h/wiki", "/rest/api/content/%41B?start=50",
       "https://h/wiki/rest/api/content/%41B?start=50"},
  };
  for (const Case& c : cases) {
    Result<std::string> address = next_page_address(c.wiki, c.next, {});
    ASSERT_TRUE(address) << c.wiki << " " << c.next << ": " << address.error();
    EXPECT_EQ(*address, c.expected) << c.wiki;
  }
}

// A link that would move the request, Authorization included, to another
// scheme, host or port is refused before any request.
TEST(NextPageAddress, RefusesLinksThatLeaveTheWiki) {
  const char* const wiki = "https://acme.atlassian.net/wiki";
  const std::string links[] = {
      "@other.example/x",
      ".other.example/x",
      ":8443/x",
      "//other.example/x",
      "http://other.example/rest/api/content",
      "\\\\other.example\\x",
      "/rest/api/content?x=1@other.example",
      "/rest/api/content\r\nHost: other",
      "https://acme.atlassian.net:443@other/x",
      "/rest/\x7f",
      "other.example/x",
  };
  for (const std::string& link : links) {
    Result<std::string> address = next_page_address(wiki, link, {});
    ASSERT_FALSE(address) << link << " gave " << *address;
    EXPECT_EQ(address.error().rfind("Confluence's next link \"", 0), 0u) << address.error();
    EXPECT_NE(address.error().find("\" leads away from the wiki; no request was sent to it"),
              std::string::npos);
    EXPECT_EQ(address.error().find_first_of("\r\n"), std::string::npos) << address.error();
  }
  // The same port written out, or a host in other case, is the same wiki.
  EXPECT_TRUE(next_page_address("https://H", "/rest/api/x", {}));
  EXPECT_TRUE(next_page_address("https://h:443/c", "/rest/api/x", {}));
  EXPECT_EQ(next_page_address(wiki, "/rest/api/content\r\nHost: other", {}).error(),
            "Confluence's next link \"/rest/api/content\\r\\nHost: other\" leads away from "
            "the wiki; no request was sent to it");
}

// On the wiki's own origin, a link is followed only into the REST API under
// the configured address: the token never goes to an admin page or another
// application on the same host.
TEST(NextPageAddress, RefusesLinksOutsideTheApi) {
  struct Case {
    const char* wiki;
    const char* next;
  };
  const Case cases[] = {
      {"https://h/wiki", "/spaces/x?start=50"},
      {"https://h/wikis", "/x?start=50"},
      {"https://wiki.example.org", "/x"},
      {"https://h:8443/wiki", "/x"},
      {"http://127.0.0.1:8411/confluence", "/rest/../../../admin"},
      {"http://127.0.0.1:8411/confluence", "/rest/api/../../../admin"},
      {"https://h/wiki", "/rest/api/%2e%2e/%2E%2E/%2e./admin"},
      {"https://h/wiki", "/rest/api/.%2E/x"},
      // Segments a server reads as a step up once it has decoded them, or
      // once Tomcat has dropped what follows a ";": refused even where the
      // address still seems to stay under the API.
      {"https://h/wiki", "/rest/api/..;/..;/admin/x"},
      {"https://h/wiki", "/rest/api/content/..%2f..%2f..%2fadmin"},
      {"https://h/wiki", "/rest/api/content/%2e%2e%2fx"},
      {"https://h/wiki", "/rest/api/content/..%5c..%5cx"},
      {"https://h/wiki", "/rest/api/content/%2e%2e%3b/x"},
      {"https://h/wiki", "/rest/api/content;jsessionid=1/x"},
      {"https://h/wiki", "/rest/api/content%2Fx"},
      {"https://h/wiki", "/rest/api/./content?start=50"},
      {"https://h/wiki", "/rest/api/%2E/content"},
      {"https://h/wiki", ""},
      {"https://h/wiki", "#x"},
      {"https://h/wiki", "/other/rest/api/content"},
      {"https://h/wiki", "/rest/apix/content"},
      {"https://h", "/admin/rest/api/"},
  };
  for (const Case& c : cases) {
    Result<std::string> address = next_page_address(c.wiki, c.next, {});
    ASSERT_FALSE(address) << c.wiki << " " << c.next << " gave " << *address;
    EXPECT_EQ(address.error(), std::string("Confluence's next link \"") + c.next +
                                   "\" leads outside " + c.wiki +
                                   "/rest/api/; no request was sent to it");
  }
}

// A page's url is the wiki address and its `_links.webui`, only when that
// is a path on the wiki: otherwise the page is handed without a url.
TEST(PageAddress, OnlyAPathOfTheWikiMakesAUrl) {
  struct Case {
    const char* webui;
    std::optional<std::string> url;
  };
  const std::string wiki = "http://127.0.0.1:8411";
  const Case cases[] = {
      {"/spaces/DOC/pages/11/Release+notes", wiki + "/spaces/DOC/pages/11/Release+notes"},
      // An older personal space, a user named by mail: the "@" is escaped.
      {"/display/~jo@example.org/Home", wiki + "/display/~jo%40example.org/Home"},
      {"@127.0.0.2:8412/phish", std::nullopt},
      {"//127.0.0.2/phish", std::nullopt},
      {"/x\\@127.0.0.2/phish", std::nullopt},
      {"/x\r\nLocation: y", std::nullopt},
      {"/x\xC2\x85y", std::nullopt},
      {"spaces/DOC", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_address(wiki, c.webui), c.url) << c.webui;
  }
}

TEST(CqlSince, ADayBeforeTheCursorToTheMinuteOrTheCursorItself) {
  struct Case {
    const char* cursor;
    const char* expected;
  };
  const Case cases[] = {
      {"2024-03-10T08:30:00Z", "2024-03-09 08:30"},
      // Seconds are dropped, not rounded; the day before 1 March 2024 is a
      // leap day.
      {"2024-03-01T00:10:59Z", "2024-02-29 00:10"},
      {"2024-01-01T05:00:00.000+09:00", "2023-12-30 20:00"},
      {"Tue, 15 Nov 1994 08:12:31 GMT", "1994-11-14 08:12"},
      // No timestamp: used whole with every T made a blank ...
      {"Today", " oday"},
      {"", ""},
      // ... and cut after 16 bytes.
      {"LAST TUESDAY AT NOON", "LAS   UESDAY A  "},
      // A five-digit year cannot be moved back, so it is used as it is.
      {"10000-01-01T00:00:00Z", "10000-01-01 00:0"},
      // A character across the cut is left out whole.
      {"abcdefghijklmnoé", "abcdefghijklmno"},
      {"abcdefghijklmn€x", "abcdefghijklmn"},
      {"abcdefghijklmnopé", "abcdefghijklmnop"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cql_since(c.cursor), c.expected) << c.cursor;
  }
}

}  // namespace
}  // namespace vornik
