/*
 * Exercises the three checks that hold a read to its first request: splitting and decoding a
 * query, comparing a next link's choosing members with the first request's, and comparing each
 * result's space with the asked one. Addresses and JSON answers are built in memory, so no server
 * takes part. The link and result checks run from tables in which an empty `fault` means the check
 * passes and any other text must begin the failure at a fixed place. Both tables quote failure
 * messages word for word, so rewording a message in the code means changing them too.
 */
#include "src/confluence/confluence_asked.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json_reader.h"
#include "src/confluence/confluence_address.h"
#include "src/http/http_client.h"

namespace vornik {
namespace {

// Stands in where redaction is not under test, so the quoted links and values appear in failures
// unchanged.
const std::vector<std::string> NO_SECRETS;

// One address covers the decoding rules together: `%61` becomes "a" inside a name, `%4F` becomes
// "O" inside a value, and "+" becomes a space. The empty part between the two "&" adds no member,
// and `c=2` lies behind the "#", so five members remain.
TEST(QueryMembers, AreDecodedAsAServerReadsThem) {
  std::vector<QueryMember> members =
      query_members("/rest/api/x?a=1&sp%61ceKey=D%4FC&cql=type+%3D+page&&flag&b=%zz#c=2");
  // An assertion that stops the test, since the lines below index up to `members[4]`.
  ASSERT_EQ(members.size(), 5u);
  EXPECT_EQ(members[0].name, "a");
  EXPECT_EQ(members[1].name, "spaceKey");
  EXPECT_EQ(members[1].value, "DOC");
  EXPECT_EQ(members[2].value, "type = page");
  EXPECT_EQ(members[3].name, "flag");
  EXPECT_EQ(members[3].value, "");
  EXPECT_EQ(members[4].value, "%zz");
  EXPECT_TRUE(query_members("/rest/api/content").empty());
}

// A next link may leave out or change the paging members and `expand`, and
// write the choosing ones in any order and encoding; a choosing member of
// another value, or one the first request did not hold, fails.
TEST(NextLinkAsksTheSame, ComparesTheChoosingMembersDecoded) {
  const std::string wiki = "https://example.atlassian.net/wiki";
  // The listing holds `type` and `spaceKey` but no `cql`, while the search holds only `cql`; the
  // cases for members the read did not ask for rest on that difference.
  const AskedContent listing = asked_content(space_listing_address(wiki, "DOC"), "DOC");
  const AskedContent search =
      asked_content(change_search_address(wiki, "DOC", "2024-01-15T10:30:00Z"), "DOC");
  // The cursor 2024-01-15T10:30:00Z gives the bound 2024-01-14 10:30, one day earlier and without
  // seconds.
  const std::string cql =
      "type=page and space=\"DOC\" and lastModified >= \"2024-01-14 10:30\" order by "
      "lastModified asc";
  struct Case {
    const char* name;
    const AskedContent* asked;
    std::string next;
    std::string fault;  // the start of the failure after the link; empty: passes
  };
  // Every choosing member of a link is compared, not just the first of its name, so
  // `spaceKey=DOC&spaceKey=OTHER` fails at the second one. The check stops at the first mismatch
  // in link order: in the last case `cql` is reported, although `spaceKey` was not asked for
  // either.
  const std::vector<Case> cases = {
      {"Data Center's bare link", &listing, "/rest/api/content?limit=2&start=2", ""},
      {"Cloud's link", &listing,
       "/rest/api/content?next=true&limit=50&start=50&type=page&spaceKey=DOC&expand=body.view", ""},
      {"another order and letter case of the key", &listing,
       "/rest/api/content?spaceKey=doc&type=page&start=50", ""},
      {"the fake's re-encoded values", &listing,
       "/rest/api/content?type=page&spaceKey=%44OC&expand=body.view%2Cversion&start=2", ""},
      {"another space", &listing, "/rest/api/content?type=page&spaceKey=OTHER&start=50",
       " asks for `spaceKey` \"OTHER\", where the read asked for \"DOC\""},
      {"the space twice", &listing, "/rest/api/content?spaceKey=DOC&spaceKey=OTHER&start=50",
       " asks for `spaceKey` \"OTHER\""},
      {"an encoded name", &listing, "/rest/api/content?space%4Bey=OTHER&start=50",
       " asks for `spaceKey` \"OTHER\""},
      {"another type", &listing, "/rest/api/content?type=blogpost&spaceKey=DOC&start=50",
       " asks for `type` \"blogpost\", where the read asked for \"page\""},
      {"a search where the read listed", &listing, "/rest/api/content/search?cql=type%3Dpage",
       " asks for `cql` \"type=page\", which the read did not ask for"},
      {"the search's cql with + as spaces", &search,
       "/rest/api/content/search?next=true&cursor=_f_2&cql=type%3Dpage+and+space%3D%22DOC%22+"
       "and+lastModified+%3E%3D+%222024-01-14+10%3A30%22+order+by+lastModified+asc&start=2",
       ""},
      {"a search without its cql", &search, "/rest/api/search?cursor=abc&limit=25", ""},
      {"a changed cql", &search,
       "/rest/api/content/search?cql=type%3Dpage+and+space%3D%22OTHER%22&start=2",
       " asks for `cql` \"type=page and space=\"OTHER\"\", where the read asked for "
       "\"type=page and space=\"DOC\" and lastModified >= \"2024-01-14 10:30\" order by "
       "lastModified asc\""},
      {"a space key where the read searched", &search,
       "/rest/api/content/search?cql=x&spaceKey=DOC", " asks for `cql` \"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status status = check_next_link_asks_the_same(*c.asked, c.next, NO_SECRETS);
    if (c.fault.empty()) {
      EXPECT_TRUE(status) << status.error();
      continue;
    }
    ASSERT_FALSE(status);
    std::string start = "Confluence's next link \"" + c.next + "\"";
    if (c.next.size() > 200) start = "Confluence's next link \"";
    // Position 0 makes this a prefix comparison, so a case may give only the beginning of its
    // fault, as the one for `space%4Bey` does.
    EXPECT_EQ(status.error().find(start + c.fault), 0u) << status.error();
    EXPECT_TRUE(status.error().ends_with("; no request was sent to it")) << status.error();
  }
  // The search's own cql passes whole.
  EXPECT_TRUE(check_next_link_asks_the_same(
      search, "/rest/api/content/search?start=2&cql=" + encode_query_value(cql), NO_SECRETS));
}

// The secret is the value of `spaceKey`, so the failure would show it twice, once within the
// quoted link and once as the quoted value. Finding it nowhere proves that both are redacted.
TEST(NextLinkAsksTheSame, RedactsTheLinkAndTheValue) {
  const AskedContent listing = asked_content(space_listing_address("http://w", "DOC"), "DOC");
  Status status = check_next_link_asks_the_same(listing, "/rest/api/content?spaceKey=s3cr3tt0ken",
                                                std::vector<std::string>{"s3cr3tt0ken"});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().find("s3cr3tt0ken"), std::string::npos) << status.error();
}

TEST(ResultsOfSpace, AResultOfAnotherSpaceFails) {
  const AskedContent asked = asked_content("http://w/rest/api/content?spaceKey=DOC", "DOC");
  struct Case {
    const char* name;
    std::string result;  // members besides `id`
    std::string fault;   // the failure after the address; empty: passes
  };
  // A link without "/rest/api/space/" yields no key, so "/spaces/OTHER" passes. `OTH%45R` is
  // decoded to OTHER for the comparison, but the failure quotes the link as it was written. Keys
  // are compared whole, which is why DOCS does not pass for DOC.
  const std::vector<Case> cases = {
      {"no space named", "", ""},
      {"the space expanded", R"("space":{"key":"DOC"})", ""},
      {"the space linked", R"("_expandable":{"space":"/rest/api/space/DOC"})", ""},
      {"in another letter case", R"("space":{"key":"doc"})", ""},
      {"a full address", R"("_expandable":{"space":"https://w/wiki/rest/api/space/DOC"})", ""},
      {"a link of another form", R"("_expandable":{"space":"/spaces/OTHER"})", ""},
      {"another space expanded", R"("space":{"key":"OTHER"})",
       ": `results.1.space.key` is \"OTHER\", a result of another space than the asked space "
       "\"DOC\""},
      {"another space linked", R"("_expandable":{"space":"/rest/api/space/OTH%45R"})",
       ": `results.1._expandable.space` is \"/rest/api/space/OTH%45R\", a result of another "
       "space than the asked space \"DOC\""},
      {"a key that only starts the same", R"("space":{"key":"DOCS"})",
       ": `results.1.space.key` is \"DOCS\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without members to add, a comma would leave invalid JSON behind the `id`.
    std::string comma = c.result.empty() ? "" : ",";
    // The first element names no space and passes, so the fault sits in the second and the failure
    // must say `results.1`, which shows that the index is counted from zero.
    Result<JsonValue> answer =
        parse_json(R"({"results":[{"id":"1"},{"id":"2")" + comma + c.result + "}]}");
    ASSERT_TRUE(answer);
    Status status = check_results_of_space(asked, *answer, "http://w/rest/api/content", NO_SECRETS);
    if (c.fault.empty()) {
      EXPECT_TRUE(status) << status.error();
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().find("http://w/rest/api/content" + c.fault), 0u) << status.error();
    }
  }
}

}  // namespace
}  // namespace vornik
