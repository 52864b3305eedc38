#include "src/confluence/confluence_address.h"

#include <gtest/gtest.h>

namespace vornik {
namespace {

constexpr char kExpand[] =
    "&expand=body.view,version,history.lastUpdated&limit=50";

TEST(SpaceListingAddress, EncodesTheKeyButNotTheExpansionList) {
  EXPECT_EQ(space_listing_address("https://acme.atlassian.net/wiki", "DOC"),
            std::string("https://acme.atlassian.net/wiki/rest/api/content"
                        "?type=page&spaceKey=DOC") +
                kExpand);
  EXPECT_EQ(space_listing_address("http://h", "R&D ~é"),
            std::string("http://h/rest/api/content?type=page&spaceKey="
                        "R%26D%20~%C3%A9") +
                kExpand);
}

TEST(NextPageAddress, DropsOnlyAFinalWikiSegmentThatIsItsFirstOccurrence) {
  struct Case {
    const char* wiki;
    const char* next;
    const char* expected;
  };
  const Case cases[] = {
      // Cloud: the link is relative to the host.
      {"https://acme.atlassian.net/wiki", "/wiki/rest/api/content?start=50",
       "https://acme.atlassian.net/wiki/rest/api/content?start=50"},
      {"https://acme.atlassian.net/wiki//", "/wiki/rest/api/content?start=50",
       "https://acme.atlassian.net/wiki/rest/api/content?start=50"},
      // Data Center: the link is relative to the context path.
      {"https://intra.example.org/confluence", "/rest/api/content?start=50",
       "https://intra.example.org/confluence/rest/api/content?start=50"},
      {"https://intra.example.org", "/rest/api/content?start=50",
       "https://intra.example.org/rest/api/content?start=50"},
      // The first "/wiki" is not the last segment: the whole address stays.
      {"https://wiki.example.org", "/rest/api/content?start=50",
       "https://wiki.example.org/rest/api/content?start=50"},
      {"https://wiki.example.org/wiki", "/rest/api/content?start=50",
       "https://wiki.example.org/wiki/rest/api/content?start=50"},
      {"https://h/wikis", "/rest/api/content?start=50",
       "https://h/wikis/rest/api/content?start=50"},
      {"https://h/wiki/team", "/rest/api/content?start=50",
       "https://h/wiki/team/rest/api/content?start=50"},
      // The link goes out exactly as the wiki wrote it.
      {"https://h/wiki",
       "/wiki/rest/api/content/search?next=true&cursor=_f_NTA%3D&cql=a%20b",
       "https://h/wiki/rest/api/content/search?next=true&cursor=_f_NTA%3D"
       "&cql=a%20b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_page_address(c.wiki, c.next), c.expected) << c.wiki;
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

TEST(ChangeSearchAddress, EncodesTheWholeQueryWithQuotesRemovedFromTheKey) {
  EXPECT_EQ(
      change_search_address("https://acme.atlassian.net/wiki", "D\"O\"C",
                            "2024-03-10T08:30:00Z"),
      std::string("https://acme.atlassian.net/wiki/rest/api/content/search"
                  "?cql=type%3Dpage%20and%20space%3D%22DOC%22%20and%20"
                  "lastModified%20%3E%3D%20%222024-03-09%2008%3A30%22%20"
                  "order%20by%20lastModified%20asc") +
          kExpand);
  // Nothing but the quotes is taken out of the key.
  EXPECT_EQ(change_search_address("http://h", "R&D \\", ""),
            std::string("http://h/rest/api/content/search"
                        "?cql=type%3Dpage%20and%20space%3D%22R%26D%20%5C%22"
                        "%20and%20lastModified%20%3E%3D%20%22%22%20"
                        "order%20by%20lastModified%20asc") +
                kExpand);
}

}  // namespace
}  // namespace vornik
