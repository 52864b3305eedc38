// The addresses the Confluence reader asks, written out here and nowhere
// else, in the order reads ask them: a full read lists the space and follows
// the answers' next links; an incremental read searches with CQL and follows
// them too. The space key and the query are encoded; the expansion list keeps
// its commas. The joining of next links to the wiki address, and the links
// refused, are confluence_address_test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/confluence/confluence_address.h"
#include "src/confluence/confluence_reader.h"
#include "tests/fakes/fake_confluence.h"
#include "tests/support/in_process_requests.h"
#include "tests/support/recorder.h"

namespace vornik {
namespace {

using Targets = std::vector<std::string>;

const std::string LISTING =
    "/rest/api/content?type=page&spaceKey=DOC&expand=body.view,version,history.lastUpdated"
    "&limit=50";
// Cloud's next links, as the fake site writes them.
const std::string LISTING_FROM_50 =
    "/rest/api/content?next=true&type=page&spaceKey=DOC"
    "&expand=body.view,version,history.lastUpdated&limit=50&start=50";
const std::string LISTING_FROM_100 =
    "/rest/api/content?next=true&type=page&spaceKey=DOC"
    "&expand=body.view,version,history.lastUpdated&limit=50&start=100";
// From a cursor of 2024-01-16T10:30:00Z.
const std::string SEARCH =
    "/rest/api/content/search?cql=type%3Dpage%20and%20space%3D%22DOC%22%20and%20"
    "lastModified%20%3E%3D%20%222024-01-15%2010%3A30%22%20order%20by%20lastModified%20asc"
    "&expand=body.view,version,history.lastUpdated&limit=50";
// Data Center's next link.
const std::string SEARCH_FROM_50 =
    "/rest/api/content/search?cql=type%3Dpage%20and%20space%3D%22DOC%22%20and%20"
    "lastModified%20%3E%3D%20%222024-01-15%2010%3A30%22%20order%20by%20lastModified%20asc"
    "&expand=body.view,version,history.lastUpdated&limit=50&start=50";

// The targets a read of a generated space of `pages` pages on a site of
// `flavor` under `context` asks, from `cursor` when there is one.
Targets targets_of_read(test::ConfluenceFlavor flavor, const std::string& context,
                        std::size_t pages, std::optional<std::string> cursor) {
  test::FakeSite site;
  site.flavor = flavor;
  site.context = context;
  site.contents = test::generated_pages(flavor, "DOC", pages);
  test::FakeConfluence fake(std::move(site));
  test::InProcessRequests server([&](const test::HttpRequest& r) { return fake.answer(r); });
  WikiRequests& client = server;
  test::Recorder recorder;
  Result<ReadOutcome> outcome = read_confluence(
      client, ConfluenceSettings{server.base_url() + context, "DOC"}, cursor, recorder.emit());
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  return server.targets();
}

TEST(ConfluenceRequests, AFullReadAsksTheseAddressesInOrder) {
  EXPECT_EQ(targets_of_read(test::ConfluenceFlavor::cloud, "/wiki", 120, std::nullopt),
            (Targets{"/wiki" + LISTING, "/wiki" + LISTING_FROM_50, "/wiki" + LISTING_FROM_100}));
}

TEST(ConfluenceRequests, AnIncrementalReadAsksTheseAddressesInOrder) {
  EXPECT_EQ(targets_of_read(test::ConfluenceFlavor::data_center, "/confluence", 60,
                            "2024-01-16T10:30:00Z"),
            (Targets{"/confluence" + SEARCH, "/confluence" + SEARCH_FROM_50}));
}

TEST(ConfluenceRequests, TheListingEncodesTheKeyButNotTheExpansionList) {
  EXPECT_EQ(space_listing_address("https://acme.atlassian.net/wiki", "DOC"),
            "https://acme.atlassian.net/wiki" + LISTING);
  EXPECT_EQ(space_listing_address("http://h", "R&D ~é"),
            "http://h/rest/api/content?type=page&spaceKey=R%26D%20~%C3%A9"
            "&expand=body.view,version,history.lastUpdated&limit=50");
}

TEST(ConfluenceRequests, TheSearchEncodesTheWholeQueryWithQuotesRemovedFromTheKey) {
  EXPECT_EQ(
      change_search_address("https://acme.atlassian.net/wiki", "D\"O\"C", "2024-03-10T08:30:00Z"),
      "https://acme.atlassian.net/wiki/rest/api/content/search"
      "?cql=type%3Dpage%20and%20space%3D%22DOC%22%20and%20"
      "lastModified%20%3E%3D%20%222024-03-09%2008%3A30%22%20"
      "order%20by%20lastModified%20asc"
      "&expand=body.view,version,history.lastUpdated&limit=50");
  // Nothing but the quotes is taken out of the key.
  EXPECT_EQ(change_search_address("http://h", "R&D \\", ""),
            "http://h/rest/api/content/search"
            "?cql=type%3Dpage%20and%20space%3D%22R%26D%20%5C%22"
            "%20and%20lastModified%20%3E%3D%20%22%22%20"
            "order%20by%20lastModified%20asc"
            "&expand=body.view,version,history.lastUpdated&limit=50");
}

}  // namespace
}  // namespace vornik
