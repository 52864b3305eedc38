#include "src/confluence/confluence_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/json_path.h"
#include "base/json/json_reader.h"
#include "tests/fakes/fake_confluence.h"
#include "tests/support/in_process_requests.h"
#include "tests/support/recorder.h"
#include "tests/support/request_target.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"
#include "tests/support/transient_faults.h"

namespace vornik {
namespace {

using test::ConfluenceFlavor;
using test::FakeConfluence;
using test::FakeContent;
using test::FakeSite;
using test::HttpRequest;
using test::HttpResponse;
using test::InProcessRequests;
using test::parse_request_target;
using test::Recorder;
using test::RequestTarget;
using test::test_client;
using test::TestServer;

std::string describe_generated(ConfluenceFlavor flavor, const std::string& wiki,
                               const std::string& key, std::size_t n) {
  std::string id = test::generated_id(n);
  std::string slug = "Page+" + std::to_string(n);
  std::string webui = flavor == ConfluenceFlavor::cloud
                          ? "/spaces/" + key + "/pages/" + id + "/" + slug
                          : "/display/" + key + "/" + slug;
  return id + "|Page " + std::to_string(n) + "|" + test::generated_canonical_time(n) + "|" + wiki +
         webui + "|<p>Body of page " + std::to_string(n) + ".</p>";
}

// The query of the first request's CQL, decoded.
std::string first_cql(const InProcessRequests& server) {
  return parse_request_target(server.targets().at(0)).value("cql");
}

// A fake site on a test server that notes the next link of every answer, in
// order ("" for an answer without one).
struct NotingSite {
  explicit NotingSite(FakeSite site) : fake(std::move(site)) {}

  std::vector<std::string> links() {
    std::lock_guard<std::mutex> lock(mutex);
    return noted;
  }

  FakeConfluence fake;
  std::mutex mutex;
  std::vector<std::string> noted;
  InProcessRequests server{[this](const HttpRequest& request) {
    HttpResponse response = fake.answer(request);
    Result<JsonValue> answer = parse_json(response.body);
    std::lock_guard<std::mutex> lock(mutex);
    noted.push_back(answer ? text_at(*answer, "_links.next").value_or("") : "");
    return response;
  }};
};

// The requests after the first are the previous answers' next links as the
// site wrote them, each after the wiki address unless it starts with the
// context path itself; the last answer has none.
void expect_links_followed(NotingSite& site, const std::string& context, bool host_relative_next) {
  std::vector<std::string> targets = site.server.targets();
  std::vector<std::string> links = site.links();
  ASSERT_EQ(links.size(), targets.size());
  for (std::size_t i = 1; i < targets.size(); ++i) {
    EXPECT_EQ(targets[i], (host_relative_next ? "" : context) + links[i - 1]);
  }
  EXPECT_EQ(links.back(), "");
}

TEST(ReadConfluence, ListsASpaceThroughEveryKindOfSite) {
  struct Case {
    ConfluenceFlavor flavor;
    const char* context;
    const char* key;
    bool host_relative_next = false;
  };
  // Next links are relative to the context path, whatever it is, including
  // one that merely begins with "/wiki"; some answers write them relative to
  // the host, starting with the context path, which is not doubled.
  const Case cases[] = {
      {ConfluenceFlavor::cloud, "/wiki", "DOC"},
      {ConfluenceFlavor::cloud, "/wiki", "DOC", true},
      {ConfluenceFlavor::data_center, "/confluence", "DOC"},
      {ConfluenceFlavor::data_center, "/confluence", "DOC", true},
      {ConfluenceFlavor::data_center, "", "R&D"},
      {ConfluenceFlavor::data_center, "/wikis", "DOC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("context ") + c.context);
    FakeSite site;
    site.flavor = c.flavor;
    site.context = c.context;
    site.space_key = c.key;
    site.host_relative_next = c.host_relative_next;
    site.contents = test::generated_pages(c.flavor, c.key, 120);
    NotingSite noting(std::move(site));
    std::string wiki = noting.server.base_url() + c.context;
    WikiRequests& client = noting.server;
    Recorder recorder;

    Result<ReadOutcome> outcome =
        read_confluence(client, ConfluenceSettings{wiki, c.key}, std::nullopt, recorder.emit());

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_TRUE(outcome->complete);
    EXPECT_FALSE(outcome->note.has_value());
    std::vector<std::string> targets = noting.server.targets();
    ASSERT_EQ(targets.size(), 3u);
    RequestTarget first = parse_request_target(targets[0]);
    EXPECT_EQ(first.path, std::string(c.context) + "/rest/api/content");
    EXPECT_EQ(first.find("spaceKey"), c.key);
    EXPECT_FALSE(first.has("start"));
    expect_links_followed(noting, c.context, c.host_relative_next);
    EXPECT_EQ(parse_request_target(targets[1]).find("start"), "50");
    EXPECT_EQ(parse_request_target(targets[2]).find("start"), "100");
    std::vector<std::string> expected;
    for (std::size_t n = 1; n <= 120; ++n) {
      expected.push_back(describe_generated(c.flavor, wiki, c.key, n));
    }
    EXPECT_EQ(recorder.of_kind("page"), expected);
    EXPECT_EQ(recorder.of_kind("mark"),
              std::vector<std::string>{test::generated_canonical_time(120)});
    EXPECT_TRUE(recorder.of_kind("delete").empty());
  }
}

TEST(ReadConfluence, HandsEachPageBeforeTheNextRequest) {
  constexpr std::size_t kPages = 2000;
  FakeSite site;
  site.generated = kPages;
  FakeConfluence fake(std::move(site));
  std::atomic<std::size_t> pages_handed{0};
  std::mutex mutex;
  std::vector<std::size_t> handed_at_request;
  InProcessRequests server([&](const HttpRequest& r) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      handed_at_request.push_back(pages_handed.load());
    }
    return fake.answer(r);
  });
  WikiRequests& client = server;
  std::vector<std::string> ids;
  std::vector<std::string> marks;
  Emit emit = [&](ReadItem item) {
    if (auto* page = std::get_if<PageItem>(&item)) {
      ids.push_back(page->address);
      ++pages_handed;
    } else if (auto* mark = std::get_if<MarkItem>(&item)) {
      marks.push_back(mark->cursor);
    }
    return Status();
  };

  Result<ReadOutcome> outcome = read_confluence(
      client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, std::nullopt, emit);

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  std::vector<std::size_t> expected_handed;
  std::vector<std::string> expected_ids;
  for (std::size_t k = 0; k < kPages / 50; ++k) expected_handed.push_back(50 * k);
  for (std::size_t n = 1; n <= kPages; ++n) {
    expected_ids.push_back(test::generated_id(n));
  }
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(handed_at_request, expected_handed);
  EXPECT_EQ(ids, expected_ids);
  EXPECT_EQ(marks, std::vector<std::string>{test::generated_canonical_time(kPages)});
}

TEST(ReadConfluence, MapsResultsToPagesAndKeepsTheNewestTime) {
  FakeSite site;
  site.contents = {
      // The version's time wins over the history's.
      {R"({"id":"11","title":"Release notes","body":{"view":{"value":"<p>a</p>"}},
          "version":{"when":"2024-01-15T10:30:00.000Z"},
          "history":{"lastUpdated":{"when":"2020-01-01T00:00:00.000Z"}},
          "_links":{"webui":"/spaces/DOC/pages/11/Release+notes"}})",
       ""},
      // A numeric id; only the history's time; no title, no webui.
      {R"({"id":12,"body":{"view":{"value":"<p>b</p>"}},
          "history":{"lastUpdated":{"when":"2023-11-24T15:35:23.916+09:00"}}})",
       ""},
      // A version time that is no timestamp: no time, and the history's
      // later time is not consulted.
      {R"({"id":"13","title":"  ","body":{"view":{"value":""}},
          "version":{"when":"last Tuesday"},
          "history":{"lastUpdated":{"when":"2030-01-01T00:00:00Z"}}})",
       ""},
  };
  FakeConfluence fake(std::move(site));
  InProcessRequests server([&](const HttpRequest& r) { return fake.answer(r); });
  std::string wiki = server.base_url() + "/wiki";
  WikiRequests& client = server;
  Recorder recorder;

  Result<ReadOutcome> outcome =
      read_confluence(client, ConfluenceSettings{wiki, "DOC"}, std::nullopt, recorder.emit());

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(recorder.of_kind("page"), (std::vector<std::string>{
                                          "11|Release notes|2024-01-15T10:30:00Z|" + wiki +
                                              "/spaces/DOC/pages/11/Release+notes|<p>a</p>",
                                          "12||2023-11-24T06:35:23Z|-|<p>b</p>",
                                          "13|  |-|-|",
                                      }));
  EXPECT_EQ(recorder.of_kind("mark"), std::vector<std::string>{"2024-01-15T10:30:00Z"});
}

TEST(ReadConfluence, SearchesFromADayBeforeTheCursor) {
  const FakeContent timeless{R"({"id":"7","title":"No time","body":{"view":{"value":"<p>x</p>"}}})",
                             ""};
  struct Case {
    std::string cursor;
    std::vector<FakeContent> contents;
    const char* bound;  // in the CQL of the first request
    std::vector<std::string> ids;
    std::vector<std::string> marks;
  };
  const auto three = test::generated_pages(ConfluenceFlavor::cloud, "DOC", 3);
  const std::string newest = test::generated_canonical_time(3);
  const Case cases[] = {
      // Pages of the day before the cursor are found and handed again.
      {"2024-01-15T10:32:30Z", three, "2024-01-14 10:32", {"100001", "100002", "100003"}, {newest}},
      // Found again, but older than the cursor: the mark stays.
      {"2024-01-16T10:32:00Z",
       three,
       "2024-01-15 10:32",
       {"100002", "100003"},
       {"2024-01-16T10:32:00Z"}},
      // Nothing newer: the mark repeats the cursor.
      {"2024-02-01T00:00:00Z", three, "2024-01-31 00:00", {}, {"2024-02-01T00:00:00Z"}},
      // A cursor in another form the reader reads: searched from its time,
      // which the mark repeats in the canonical form.
      {"2024-02-01T09:00:00+09:00",
       {{timeless.json, "2024-02-01 00:00"}},
       "2024-01-31 00:00",
       {"7"},
       {"2024-02-01T00:00:00Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cursor " + c.cursor);
    FakeSite site;
    site.contents = c.contents;
    FakeConfluence fake(std::move(site));
    InProcessRequests server([&](const HttpRequest& r) { return fake.answer(r); });
    WikiRequests& client = server;
    std::vector<std::string> ids;
    std::vector<std::string> marks;
    Emit emit = [&](ReadItem item) {
      if (auto* page = std::get_if<PageItem>(&item)) ids.push_back(page->address);
      if (auto* mark = std::get_if<MarkItem>(&item)) marks.push_back(mark->cursor);
      return Status();
    };

    Result<ReadOutcome> outcome =
        read_confluence(client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"},
                        std::optional<std::string>(c.cursor), emit);

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_FALSE(outcome->complete);
    EXPECT_EQ(first_cql(server), std::string("type=page and space=\"DOC\" and lastModified >= \"") +
                                     c.bound + "\" order by lastModified asc");
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(marks, c.marks);
  }
}

TEST(ReadConfluence, FollowsTheSearchLinksAsGiven) {
  struct Case {
    ConfluenceFlavor flavor;
    const char* context;
  };
  // Cloud's search links carry an opaque cursor; Data Center's the query.
  const Case cases[] = {
      {ConfluenceFlavor::cloud, "/wiki"},
      {ConfluenceFlavor::data_center, "/confluence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    FakeSite site;
    site.flavor = c.flavor;
    site.context = c.context;
    site.space_key = "DOC";
    site.contents = test::generated_pages(c.flavor, "DOC", 120);
    NotingSite noting(std::move(site));
    WikiRequests& client = noting.server;
    Recorder recorder;

    Result<ReadOutcome> outcome =
        read_confluence(client, ConfluenceSettings{noting.server.base_url() + c.context, "\"DOC\""},
                        std::string("2024-01-16T10:30:00Z"), recorder.emit());

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    std::vector<std::string> targets = noting.server.targets();
    ASSERT_EQ(targets.size(), 3u);
    RequestTarget first = parse_request_target(targets[0]);
    EXPECT_EQ(first.path, std::string(c.context) + "/rest/api/content/search");
    EXPECT_TRUE(first.has("cql"));
    expect_links_followed(noting, c.context, false);
    EXPECT_EQ(parse_request_target(targets[2]).find("start"), "100");
    EXPECT_EQ(recorder.of_kind("page").size(), 120u);
    EXPECT_EQ(recorder.of_kind("mark"), std::vector<std::string>{"2024-01-16T10:30:00Z"});
  }
}

TEST(ReadConfluence, AnAnswerOfAnotherShapeFails) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"start":0,"limit":50,"size":0})",
       "{wiki}/rest/api/content: the wiki's answer has no `results`"},
      {R"([{"results":[]}])", "{wiki}/rest/api/content: the wiki's answer is not a JSON object"},
      {R"({"results":{"0":{"id":"1"}}})",
       "{wiki}/rest/api/content: the wiki's `results` is an object, where a list of pages stands"},
      {R"({"results":null})",
       "{wiki}/rest/api/content: the wiki's `results` is null, where a list of pages stands"},
      // An element the reader cannot hand fails the read: passed over, the
      // host would remove its page.
      {R"({"results":[{"id":"1","body":{"view":{"value":"a"}}},{"id":"2","body":{"view":{}}}]})",
       "{wiki}/rest/api/content: the wiki's answer has no `results.1.body.view.value`"},
      {R"({"results":[{"id":"1"}]})",
       "{wiki}/rest/api/content: the wiki's answer has no "
       "`results.0.body`"},
      {R"({"results":[{"id":"1","body":{"view":{"value":{"html":"a"}}}}]})",
       "{wiki}/rest/api/content: the wiki's `results.0.body.view.value` is an object, where a "
       "string stands"},
      {R"({"results":[{"id":"1","body":"<p>a</p>"}]})",
       "{wiki}/rest/api/content: the wiki's `results.0.body` is a string, where an object "
       "stands"},
      {R"({"results":[{"title":"Ghost","body":{"view":{"value":"a"}}}]})",
       "{wiki}/rest/api/content: the wiki's answer has no `results.0.id`"},
      {R"({"results":["not an element"]})",
       "{wiki}/rest/api/content: the wiki's `results.0` is a string, where a page object stands"},
      // A next link of another kind would end the read after this answer.
      {R"({"results":[],"_links":{"next":{"href":"/rest/api/content?start=50"}}})",
       "{wiki}/rest/api/content: the wiki's `_links.next` is an object, where a string stands"},
      {R"({"results":[],"_links":{"next":null}})",
       "{wiki}/rest/api/content: the wiki's `_links.next` is null, where a string stands"},
      {R"({"results":[],"_links":"/rest/api/content?start=50"})",
       "{wiki}/rest/api/content: the wiki's `_links` is a string, where an object stands"},
  };
  for (const Case& c : cases) {
    InProcessRequests server([&](const HttpRequest&) { return test::json_response(c.body); });
    WikiRequests& client = server;
    Recorder recorder;

    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url(), "DOC"}, std::nullopt, recorder.emit());

    ASSERT_FALSE(outcome.ok()) << c.body;
    std::string error = c.error;
    if (error.starts_with("{wiki}")) error = server.base_url() + error.substr(6);
    EXPECT_EQ(outcome.error(), error);
    EXPECT_TRUE(recorder.of_kind("page").empty());
    EXPECT_TRUE(recorder.of_kind("mark").empty());
  }
}

// A next link that leads back to an address this read asked before would
// go round for ever; the read ends before asking it again, without a mark.
TEST(ReadConfluence, ANextLinkBackToAnEarlierPageEndsTheRead) {
  // Stands for the target of the read's first request, as the link back to it.
  const std::string first = "{first}";
  struct Case {
    const char* name;
    std::vector<std::string> links;  // the next link of each answer in turn
  };
  const Case cases[] = {
      {"back to the first page", {"/rest/api/content?start=50", first}},
      {"the same page again", {"/rest/api/content?start=50", "/rest/api/content?start=50"}},
      {"a cycle of two",
       {"/rest/api/content?start=50", "/rest/api/content?start=100", "/rest/api/content?start=50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<std::size_t> requests{0};
    std::mutex mutex;
    std::string first_target;
    InProcessRequests server([&](const HttpRequest& request) {
      std::size_t n = requests++;
      std::string link = n < c.links.size() ? c.links[n] : "";
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (n == 0) first_target = request.target;
        if (link == first) link = first_target;
      }
      return test::json_response(
          R"({"results":[{"id":")" + std::to_string(n + 1) +
          R"(","body":{"view":{"value":"x"}},"version":{"when":"2024-01-01T00:00:00Z"}}],)"
          R"("_links":{"next":")" +
          link + R"("}})");
    });
    WikiRequests& client = server;
    Recorder recorder;
    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url(), "DOC"}, std::nullopt, recorder.emit());
    ASSERT_FALSE(outcome.ok());
    std::string repeated = c.links.back() == first ? server.targets().at(0) : c.links.back();
    EXPECT_EQ(outcome.error(), server.base_url() +
                                   "/rest/api/content: the wiki's answer repeats an earlier "
                                   "continuation (" +
                                   repeated + "); the read would never end");
    EXPECT_EQ(requests, c.links.size());
    EXPECT_EQ(recorder.of_kind("page").size(), c.links.size());
    EXPECT_TRUE(recorder.of_kind("mark").empty());
  }
}

// Every text `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A next link that asks for another space, type or query is not followed,
// and a result of another space is not handed: either fails the read after
// the pages already handed, with no mark. (Followed, a link to another space
// ends the read complete without this space's pages 3 to 6.) Links that
// page differently, in another encoding or order, are followed.
TEST(ReadConfluence, ANextLinkOrAResultOfAnotherSpaceFailsTheRead) {
  struct Case {
    const char* name;
    bool search;
    std::string from, to;  // the change made to the first answer's text
    std::string fault;     // the start of the failure; empty: the read succeeds
  };
  const std::string search_next = "cql=type%3Dpage%20and%20space%3D%22DOC%22";
  const std::vector<Case> cases = {
      {"another space", false, "spaceKey=DOC&", "spaceKey=OTHER&",
       "Confluence's next link \"/rest/api/content?next=true&type=page&spaceKey=OTHER&"},
      {"another type", false, "type=page&", "type=blogpost&",
       "Confluence's next link \"/rest/api/content?next=true&type=blogpost&"},
      {"another query", true, search_next, "cql=type%3Dpage%20and%20space%3D%22OTHER%22",
       "Confluence's next link \"/rest/api/content/search?"},
      {"a query added", false, "spaceKey=DOC&", "spaceKey=DOC&cql=type%3Dblogpost&",
       "Confluence's next link \"/rest/api/content?"},
      {"the key in small letters, + for spaces", true, search_next,
       "cql=type%3Dpage+and+space%3D%22DOC%22", ""},
      {"a link without `next` and `type`", false, "next=true&type=page&", "", ""},
      {"a result of another space", false, "/rest/api/space/DOC\"}}]", "/rest/api/space/OTHER\"}}]",
       "/wiki/rest/api/content: `results.1._expandable.space` is \"/rest/api/space/OTHER\", a "
       "result of another space than the asked space \"DOC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite site;
    site.contents = test::generated_pages(ConfluenceFlavor::cloud, "DOC", 6);
    site.max_limit = 2;
    FakeConfluence fake(std::move(site));
    std::atomic<int> requests{0};
    InProcessRequests server([&](const HttpRequest& r) {
      HttpResponse response = fake.answer(r);
      if (++requests == 1) response.body = replaced(response.body, c.from, c.to);
      return response;
    });
    WikiRequests& client = server;
    Recorder recorder;
    std::optional<std::string> cursor;
    if (c.search) cursor = "2024-01-15T10:30:00Z";

    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, cursor, recorder.emit());

    if (c.fault.empty()) {
      ASSERT_TRUE(outcome.ok()) << outcome.error();
      EXPECT_EQ(recorder.of_kind("page").size(), 6u);
      continue;
    }
    ASSERT_FALSE(outcome.ok());
    std::string expected_start = c.fault.starts_with("/") ? server.base_url() + c.fault : c.fault;
    EXPECT_EQ(outcome.error().find(expected_start), 0u) << outcome.error();
    EXPECT_TRUE(recorder.of_kind("mark").empty());
    bool result_fault = c.fault.starts_with("/");
    // A result of another space fails before its answer hands any page;
    // a link, after its answer's pages.
    EXPECT_EQ(recorder.of_kind("page").size(), result_fault ? 0u : 2u);
    EXPECT_EQ(server.targets().size(), 1u);
  }
}

TEST(ReadConfluence, AFailedRequestKeepsWhatWasHandedAndMarksNothing) {
  FakeSite site;
  site.contents = test::generated_pages(ConfluenceFlavor::cloud, "DOC", 250);
  FakeConfluence fake(std::move(site));
  std::atomic<int> requests{0};
  InProcessRequests server([&](const HttpRequest& r) {
    if (++requests == 3) {
      return test::json_response(R"({"statusCode":500,"message":"Internal Server Error"})", 500);
    }
    return fake.answer(r);
  });
  WikiRequests& client = server;
  Recorder recorder;

  Result<ReadOutcome> outcome =
      read_confluence(client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, std::nullopt,
                      recorder.emit());

  ASSERT_FALSE(outcome.ok());
  // The request is named without its query.
  EXPECT_EQ(outcome.error().rfind(server.base_url() + "/wiki/rest/api/content: 500 ", 0), 0u)
      << outcome.error();
  EXPECT_EQ(recorder.of_kind("page").size(), 100u);
  EXPECT_TRUE(recorder.of_kind("mark").empty());
  EXPECT_EQ(server.targets().size(), 3u);
}

// A cursor that is not a time the reader reads never reaches the CQL text:
// the whole space is listed, with a note.
TEST(ReadConfluence, ACursorThatIsNoTimeReadsTheWholeSpace) {
  struct Case {
    std::string cursor;
    std::string quoted;
  };
  const Case cases[] = {
      {"last Tuesday", "\"last Tuesday\""},
      {"", "\"\""},
      {"2024-01-15\" or space=\"X", "\"2024-01-15\\\" or space=\\\"X\""},
      // Years that do not sort as text, and a bound before the year 0000.
      {"10000-01-01T00:00:00Z", "\"10000-01-01T00:00:00Z\""},
      {"0000-01-01T10:00:00Z", "\"0000-01-01T10:00:00Z\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    FakeSite site;
    site.contents = test::generated_pages(ConfluenceFlavor::cloud, "DOC", 3);
    FakeConfluence fake(std::move(site));
    InProcessRequests server([&](const HttpRequest& r) { return fake.answer(r); });
    WikiRequests& client = server;
    Recorder recorder;

    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, c.cursor, recorder.emit());

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_TRUE(outcome->complete);
    EXPECT_EQ(outcome->note, "the run file's `cursor` is " + c.quoted +
                                 ", which is not a time vornik reads (such as "
                                 "2024-01-15T10:30:00Z) \xE2\x80\x94 every page was read instead");
    EXPECT_EQ(server.targets().at(0).find("/wiki/rest/api/content?type=page"), 0u);
    EXPECT_EQ(recorder.of_kind("page").size(), 3u);
    EXPECT_EQ(recorder.of_kind("mark"),
              std::vector<std::string>{test::generated_canonical_time(3)});
  }
}

// The Date header of the first answer is the wiki's clock A, trusted within
// a day of the machine's clock; without it, the machine's clock is the
// bound. The mark never passes the bound, and a cursor more than an hour
// ahead of it is not this wiki's (the whole space is read, with a note). A
// time of a year past 9999 never becomes the mark.
TEST(ReadConfluence, TheWikisClockBoundsTheMark) {
  const std::string now = std::string(test::TEST_MACHINE_TIME);  // 2026-12-15T12:00:00Z
  const std::string date = "Tue, 15 Dec 2026 12:00:00 GMT";
  auto element = [](const std::string& id, const std::string& when) {
    return FakeContent{R"({"id":")" + id + R"(","title":"T","body":{"view":{"value":"x"}},)" +
                           R"("version":{"when":")" + when + R"("}})",
                       ""};
  };
  struct Case {
    const char* name;
    std::optional<std::string> cursor;
    std::optional<std::string> date;  // the Date header, if any
    std::vector<FakeContent> contents;
    bool listed;  // the whole space was read
    std::vector<std::string> marks;
    std::optional<std::string> ahead_of;  // the clock the note names
  };
  const std::string future = "9999-01-01T00:00:00Z";
  const std::string off = "Wed, 16 Dec 2026 12:00:01 GMT";  // a day and a second ahead
  const std::string wiki = "wiki's clock (" + now + ")";
  const std::string machine =
      "machine's clock (" + now + "; the wiki told no clock within a day of it)";
  const std::vector<Case> cases = {
      {"a change of the future", std::nullopt, date, {element("1", future)}, true, {now}, {}},
      {"no Date header", std::nullopt, std::nullopt, {element("1", future)}, true, {now}, {}},
      {"a Date a day and a second off", std::nullopt, off, {element("1", future)}, true, {now}, {}},
      {"a year past 9999",
       std::nullopt,
       std::nullopt,
       {element("1", "2024-01-01T00:00:00Z"), element("2", "10000-01-01T00:00:00Z")},
       true,
       {"2024-01-01T00:00:00Z"},
       {}},
      {"a cursor within the hour", "2026-12-15T13:00:00Z", date, {}, false, {now}, {}},
      {"a cursor ahead",
       "2026-12-15T13:00:01Z",
       date,
       {element("1", "2026-12-15T11:00:00Z")},
       true,
       {"2026-12-15T11:00:00Z"},
       wiki},
      {"a cursor within the hour, no Date",
       "2026-12-15T13:00:00Z",
       std::nullopt,
       {},
       false,
       {now},
       {}},
      {"a cursor of 2099, no Date",
       "2099-01-01T00:00:00Z",
       std::nullopt,
       {element("1", "2026-12-15T11:00:00Z")},
       true,
       {"2026-12-15T11:00:00Z"},
       machine},
      {"a cursor ahead of an untrusted clock", "2026-12-15T13:00:01Z", off, {}, true, {}, machine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite site;
    site.contents = c.contents;
    FakeConfluence fake(std::move(site));
    InProcessRequests server([&](const HttpRequest& r) {
      HttpResponse response = fake.answer(r);
      if (c.date) response.headers.emplace_back("Date", *c.date);
      return response;
    });
    WikiRequests& client = server;
    Recorder recorder;

    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, c.cursor, recorder.emit());

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->complete, c.listed);
    EXPECT_EQ(recorder.of_kind("mark"), c.marks);
    if (c.ahead_of) {
      EXPECT_EQ(outcome->note, "the run file's `cursor` is \"" + *c.cursor +
                                   "\", more than an hour ahead of the " + *c.ahead_of +
                                   ", so it is not a cursor of this wiki \xE2\x80\x94 every "
                                   "page was read instead");
      // The search first, then the whole space.
      ASSERT_EQ(server.targets().size(), 2u);
      EXPECT_EQ(server.targets()[0].find("/wiki/rest/api/content/search?"), 0u);
      EXPECT_EQ(server.targets()[1].find("/wiki/rest/api/content?type=page"), 0u);
    } else {
      EXPECT_EQ(outcome->note, std::nullopt);
    }
  }
}

TEST(ReadConfluence, AnEmitFailureEndsTheReadAtOnce) {
  struct Case {
    std::size_t pages;
    int failing_call;
  };
  const Case cases[] = {
      {120, 2},  // a page of the first answer: no second request
      {3, 4},    // the mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_call);
    FakeSite site;
    site.generated = c.pages;
    FakeConfluence fake(std::move(site));
    InProcessRequests server([&](const HttpRequest& r) { return fake.answer(r); });
    WikiRequests& client = server;
    int calls = 0;
    Emit emit = [&](ReadItem) -> Status {
      if (++calls == c.failing_call) return Failure{"Broken pipe (os error 32)"};
      return Status();
    };

    Result<ReadOutcome> outcome = read_confluence(
        client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, std::nullopt, emit);

    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Broken pipe (os error 32)");
    EXPECT_EQ(calls, c.failing_call);
    EXPECT_EQ(server.targets().size(), 1u);
  }
}

// The same answer asked again after each failure that passes: the walk's
// repeat check does not take it for a repeated next link, and every page is
// handed once.
TEST(ReadConfluence, AsksAgainAfterFailuresThatPass) {
  FakeSite site;
  site.contents = test::generated_pages(ConfluenceFlavor::cloud, "DOC", 250);
  FakeConfluence fake(std::move(site));
  std::atomic<int> requests{0};
  TestServer server([&](const HttpRequest& r) {
    int n = ++requests;
    if (n == 2) return test::fault_response(test::Fault::status_429);
    if (n == 3) return test::fault_response(test::Fault::reset);
    // A Confluence answer is never a MediaWiki error, whatever its body.
    if (n == 5) return test::fault_response(test::Fault::maxlag);
    return fake.answer(r);
  });
  test::FakePause pause;
  HttpClient client = test_client({.retries = 2, .pause = pause.pause()});
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_confluence(client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"}, std::nullopt,
                      recorder.emit());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(),
            server.base_url() + "/wiki/rest/api/content: the wiki's answer has no `results`");
  EXPECT_EQ(pause.waits(), (std::vector<long>{2, 4}));
  EXPECT_EQ(recorder.of_kind("page").size(), 100u);

  requests = 100;
  Recorder complete;
  ASSERT_TRUE(read_confluence(client, ConfluenceSettings{server.base_url() + "/wiki", "DOC"},
                              std::nullopt, complete.emit()));
  EXPECT_EQ(complete.of_kind("page").size(), 250u);
}

}  // namespace
}  // namespace vornik
