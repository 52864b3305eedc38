// The MediaWiki reader against a real MediaWiki, through the built program run
// as the host runs it: a run file, the message stream on standard output, and
// the last mark's cursor carried into the next run. The wiki is started and
// seeded by the wiki_fixture script before these tests, which run in the
// order of this file because each changes the wiki further.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/http/http_client.h"
#include "src/http/json_path.h"
#include "tests/support/child_process.h"

namespace vornik::testing {
namespace {

using nlohmann::json;

const std::string WIKI = "http://127.0.0.1:" + std::to_string(WIKI_PORT) + "/w";
const std::string PAGE_URL_PREFIX =
    "http://127.0.0.1:" + std::to_string(WIKI_PORT) + "/wiki/";

// Why the wiki is not there, when the fixture could not install it.
std::optional<std::string> wiki_unavailable() {
  std::ifstream in(std::string(WIKI_DIR) + ".unavailable");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

#define SKIP_WITHOUT_WIKI()                                              \
  if (std::optional<std::string> why = wiki_unavailable()) {             \
    GTEST_SKIP() << "skipped: no MediaWiki to test against: " << *why;   \
  }

// Runs a seed-wiki command and returns what it prints (a time, for `more`).
std::string seed(const std::vector<std::string>& args) {
  std::string program = std::string(WIKI_SCRIPTS) + "/seed-wiki";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--dir", WIKI_DIR});
  ChildResult result = run_child({program, argv, {}, {}, false});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::string out = result.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// One run of the program, its messages sorted by kind.
struct ProgramRun {
  int exit_status = -1;
  std::string err;
  std::vector<json> messages;
  std::vector<json> docs;
  std::vector<std::string> deletes;
  std::optional<std::string> cursor;  // the last mark's
  std::optional<bool> complete;       // done's
};

ProgramRun run_vornik(const std::optional<std::string>& cursor) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vornik-mw-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::path run_file = dir / "run.toml";
  {
    std::ofstream out(run_file);
    out << "corpus = \"x\"\nkind = \"mediawiki\"\nurl = \"" << WIKI << "\"\n";
    if (cursor) out << "cursor = " << json(*cursor).dump() << "\n";
  }
  ChildResult child = run_child(
      {VORNIK_PROGRAM,
       std::vector<std::string>{VORNIK_PROGRAM, "--tarvik-interface", "1",
                                "--config", run_file.string()},
       {},
       {"HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"},
       false});
  std::filesystem::remove_all(dir);

  ProgramRun run;
  run.exit_status = child.exit_status;
  run.err = child.err;
  for (const std::string& line : lines_of(child.out)) {
    json message = json::parse(line);
    const std::string kind = message.at("t");
    if (kind == "doc") run.docs.push_back(message);
    if (kind == "delete") run.deletes.push_back(message.at("address"));
    if (kind == "mark") run.cursor = message.at("cursor");
    if (kind == "done") run.complete = message.at("complete");
    run.messages.push_back(std::move(message));
  }
  return run;
}

// Year-month-dayThour:minute:secondZ, every field zero-padded.
bool is_canonical_time(const std::string& text) {
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// A finished run: status 0, hello first, done last.
void expect_finished(const ProgramRun& run, bool complete) {
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.front().at("t"), "hello");
  EXPECT_EQ(run.messages.back().at("t"), "done");
  EXPECT_EQ(run.complete, complete);
  EXPECT_TRUE(run.cursor.has_value()) << "no mark";
}

// A page as the wiki itself lists it.
struct WikiPage {
  std::string title;
  std::string timestamp;
  bool redirect = false;
};

// Every page of namespace 0, by page id, from the wiki's own listing.
std::map<std::string, WikiPage> wiki_pages() {
  HttpClient client(std::nullopt, std::nullopt, "",
                    ClientTimings{std::chrono::milliseconds(0),
                                  std::chrono::milliseconds(30000)});
  std::map<std::string, WikiPage> pages;
  std::string continuation;
  while (true) {
    Result<JsonValue> answer = get_json(
        client, WIKI +
                    "/api.php?action=query&format=json&formatversion=2"
                    "&list=allpages&apnamespace=0&aplimit=500" +
                    continuation);
    EXPECT_TRUE(answer) << answer.error();
    if (!answer) return pages;
    std::vector<std::string> ids;
    for (const JsonValue& page : *find_path(*answer, "query.allpages")->if_array()) {
      ids.push_back(*text_at(page, "pageid"));
      pages[ids.back()].title = *text_at(page, "title");
    }
    // Revision time and the redirect flag, a few dozen ids at a time.
    for (std::size_t i = 0; i < ids.size(); i += 50) {
      std::string list;
      for (std::size_t j = i; j < ids.size() && j < i + 50; ++j) {
        list += (list.empty() ? "" : "%7C") + ids[j];
      }
      Result<JsonValue> info = get_json(
          client, WIKI +
                      "/api.php?action=query&format=json&formatversion=2"
                      "&prop=revisions|info&rvprop=timestamp&pageids=" +
                      list);
      EXPECT_TRUE(info) << info.error();
      if (!info) return pages;
      for (const JsonValue& page : *find_path(*info, "query.pages")->if_array()) {
        WikiPage& known = pages[*text_at(page, "pageid")];
        known.timestamp = text_at(page, "revisions.0.timestamp").value_or("");
        known.redirect = find_path(page, "redirect") != nullptr;
      }
    }
    std::optional<std::string> next = text_at(*answer, "continue.apcontinue");
    if (!next) return pages;
    continuation = "&apcontinue=" + encode_query_value(*next);
  }
}

// The host's view: the pages built from every doc and delete so far.
using View = std::map<std::string, json>;

void update_view(const ProgramRun& run, View& view) {
  for (const json& message : run.messages) {
    if (message.at("t") == "doc") view[message.at("address")] = message;
    if (message.at("t") == "delete") view.erase(message.at("address").get<std::string>());
  }
}

// The view holds exactly the wiki's pages, each at its current title and
// revision time; only a redirect left behind by a move may be missing, as no
// change-list entry tells of it.
void expect_view_matches_wiki(const View& view) {
  std::map<std::string, WikiPage> pages = wiki_pages();
  for (const auto& [id, page] : pages) {
    auto found = view.find(id);
    if (found == view.end()) {
      EXPECT_TRUE(page.redirect) << "page " << id << " (" << page.title
                                 << ") is missing from the view";
      continue;
    }
    EXPECT_EQ(found->second.value("title", ""), page.title) << "page " << id;
    EXPECT_EQ(found->second.value("published", ""), page.timestamp)
        << "page " << id << " (" << page.title << ") is stale";
  }
  for (const auto& [id, doc] : view) {
    EXPECT_TRUE(pages.count(id)) << "page " << id << " (" << doc.value("title", "")
                                 << ") is gone from the wiki but not from the view";
  }
}

TEST(MediaWikiWiki, FullReadYieldsEveryPage) {
  SKIP_WITHOUT_WIKI();
  ProgramRun run = run_vornik(std::nullopt);
  expect_finished(run, true);

  std::map<std::string, WikiPage> pages = wiki_pages();
  std::set<std::string> ids;
  std::string newest;
  for (const json& doc : run.docs) {
    const std::string id = doc.at("address");
    EXPECT_TRUE(ids.insert(id).second) << "page " << id << " handed twice";
    ASSERT_TRUE(pages.count(id)) << "page " << id << " is not in the wiki";
    EXPECT_EQ(doc.value("title", ""), pages[id].title);
    const std::string published = doc.value("published", "");
    EXPECT_TRUE(is_canonical_time(published)) << published;
    EXPECT_EQ(published, pages[id].timestamp);
    newest = std::max(newest, published);
    EXPECT_EQ(doc.value("url", "").rfind(PAGE_URL_PREFIX, 0), 0u) << doc.dump();
    // The rendered page's furniture is gone: edit links, table of contents.
    const std::string text = doc.at("text");
    EXPECT_EQ(text.find("[edit]"), std::string::npos) << pages[id].title;
    EXPECT_EQ(("\n" + text + "\n").find("\nContents\n"), std::string::npos)
        << pages[id].title;
  }
  EXPECT_EQ(ids.size(), pages.size());
  EXPECT_EQ(run.cursor, newest);

  // The corpus has a table of contents on Solar System: its headings stay as
  // text, the box listing them does not.
  auto solar = std::find_if(run.docs.begin(), run.docs.end(), [](const json& d) {
    return d.at("address") == "31";
  });
  ASSERT_NE(solar, run.docs.end());
  EXPECT_EQ(solar->value("url", ""), PAGE_URL_PREFIX + "Solar_System");
  EXPECT_NE(solar->at("text").get<std::string>().find("Planets"), std::string::npos);
}

TEST(MediaWikiWiki, RoundsOfChangesKeepTheHostInStep) {
  SKIP_WITHOUT_WIKI();
  View view;
  ProgramRun first = run_vornik(std::nullopt);
  expect_finished(first, true);
  update_view(first, view);
  std::optional<std::string> cursor = first.cursor;

  // Each round edits pages, creates one, moves one and deletes one; round 2
  // also restores the page round 1 deleted (Nemesis, id 24).
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string start = seed({"more"});
    ProgramRun run = run_vornik(cursor);
    expect_finished(run, false);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.deletes.empty());
    EXPECT_GE(*run.cursor, start);
    if (round == 1) {
      EXPECT_NE(std::find(run.deletes.begin(), run.deletes.end(), "24"),
                run.deletes.end());
    }
    if (round == 2) {
      EXPECT_TRUE(std::any_of(run.docs.begin(), run.docs.end(), [](const json& d) {
        return d.at("address") == "24";
      })) << "the restored page did not come back";
    }
    update_view(run, view);
    expect_view_matches_wiki(view);
    cursor = run.cursor;
  }

  // With nothing new, the mark stays where it was. The change list's start is
  // inclusive, so the changes stamped exactly at the cursor come again; they
  // must leave the view as it is.
  ProgramRun quiet = run_vornik(cursor);
  expect_finished(quiet, false);
  EXPECT_EQ(quiet.cursor, cursor);
  update_view(quiet, view);
  expect_view_matches_wiki(view);
}

TEST(MediaWikiWiki, ShortChangeListFallsBackToFullRead) {
  SKIP_WITHOUT_WIKI();
  ProgramRun first = run_vornik(std::nullopt);
  expect_finished(first, true);
  ASSERT_TRUE(first.cursor);
  std::string start = seed({"more"});
  seed({"trim-rc", start});

  ProgramRun run = run_vornik(first.cursor);
  expect_finished(run, true);
  const std::string head = "vornik: the wiki's change list goes back only to ";
  const std::string tail = ", and this corpus was last read at " + *first.cursor +
                           " \xE2\x80\x94 every page was read instead\n";
  ASSERT_EQ(run.err.rfind(head, 0), 0u) << run.err;
  ASSERT_GE(run.err.size(), head.size() + tail.size()) << run.err;
  ASSERT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
  const std::string oldest =
      run.err.substr(head.size(), run.err.size() - head.size() - tail.size());
  EXPECT_TRUE(is_canonical_time(oldest)) << oldest;
  EXPECT_GE(oldest, start);
  View view;
  update_view(run, view);
  expect_view_matches_wiki(view);
  // Every page, redirects too, since this was a full read.
  EXPECT_EQ(view.size(), wiki_pages().size());
}

// More than 500 changes since the cursor: the change list comes in two
// batches, the second starting at the newest time of the first.
TEST(MediaWikiWiki, ManyChangesAreReadAcrossBatches) {
  SKIP_WITHOUT_WIKI();
  View view;
  ProgramRun first = run_vornik(std::nullopt);
  expect_finished(first, true);
  update_view(first, view);
  seed({"bulk", "520"});

  ProgramRun run = run_vornik(first.cursor);
  expect_finished(run, false);
  EXPECT_GE(run.docs.size(), 520u);
  update_view(run, view);
  expect_view_matches_wiki(view);
}

TEST(MediaWikiWiki, ManyPagesAreReadAcrossContinuation) {
  SKIP_WITHOUT_WIKI();
  std::map<std::string, WikiPage> pages = wiki_pages();
  if (pages.size() <= 500) {
    seed({"bulk", "520"});
    pages = wiki_pages();
  }
  ASSERT_GT(pages.size(), 500u);

  ProgramRun run = run_vornik(std::nullopt);
  expect_finished(run, true);
  View view;
  update_view(run, view);
  EXPECT_EQ(run.docs.size(), pages.size());
  EXPECT_EQ(view.size(), pages.size());
  expect_view_matches_wiki(view);
}

}  // namespace
}  // namespace vornik::testing
