// The MediaWiki reader against a real MediaWiki, through the built program run
// as the host runs it: a run file, the message stream on standard output, and
// the last mark's cursor carried into the next run. The wiki is started and
// seeded by the wiki_fixture script before these tests, which run in the
// order of this file because each changes the wiki further.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/json_path.h"
#include "src/http/http_client.h"
#include "tests/support/child_process.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using nlohmann::json;

// The wiki of this test: each group of these tests has a MediaWiki of its
// own (port and folder in the environment CTest starts the test with), so
// that the groups run side by side.
std::string from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    std::fprintf(stderr, "mediawiki_wiki_test: %s is not set\n", name);
    std::exit(2);
  }
  return value;
}
const int WIKI_PORT = std::stoi(from_environment("VORNIK_WIKI_PORT"));
const std::string WIKI_DIR = from_environment("VORNIK_WIKI_DIR");

const std::string WIKI = "http://127.0.0.1:" + std::to_string(WIKI_PORT) + "/w";
const std::string PAGE_URL_PREFIX = "http://127.0.0.1:" + std::to_string(WIKI_PORT) + "/wiki/";

// Why the wiki is not there, when the fixture could not install it.
std::optional<std::string> wiki_unavailable() {
  std::ifstream in(std::string(WIKI_DIR) + ".unavailable");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

#define SKIP_WITHOUT_WIKI()                                            \
  if (std::optional<std::string> why = wiki_unavailable()) {           \
    GTEST_SKIP() << "skipped: no MediaWiki to test against: " << *why; \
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

// Runs `seed-wiki edit TITLE` with `text` as the page's new wikitext.
void seed_edit(const std::string& title, const std::string& text) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vornik-mw-edit-" + std::to_string(::getpid()));
  std::ofstream(file) << text;
  std::string program = std::string(WIKI_SCRIPTS) + "/seed-wiki";
  ChildResult result =
      run_child({"/bin/sh",
                 std::vector<std::string>{"sh", "-c", "exec \"$0\" \"$@\" < \"$VORNIK_EDIT_TEXT\"",
                                          program, "edit", title, "--dir", WIKI_DIR},
                 {{"VORNIK_EDIT_TEXT", file.string()}},
                 {},
                 false});
  std::filesystem::remove(file);
  EXPECT_EQ(result.exit_status, 0) << result.err;
}

// Re-applies the wiki's settings with `env` (WIKI_PRIVATE, WIKI_BEARER_TOKEN,
// WIKI_API_MAX_RESULT_SIZE); without them the wiki is public again, with
// MediaWiki's own result-size limit. The server picks them up at its next
// request.
void set_wiki_access(const std::map<std::string, std::string>& env) {
  std::string program = std::string(WIKI_SCRIPTS) + "/start-wiki";
  ChildResult result = run_child(
      {program,
       std::vector<std::string>{program, "start", "--dir", WIKI_DIR, "--port",
                                std::to_string(WIKI_PORT)},
       env,
       {"WIKI_PRIVATE", "WIKI_BEARER_TOKEN", "WIKI_BASIC_AUTH", "WIKI_API_MAX_RESULT_SIZE"},
       false});
  EXPECT_EQ(result.exit_status, 0) << result.err;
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

// How a run differs from a plain one: more run-file lines, environment, and
// a watcher of the output as it arrives.
struct RunOptions {
  std::string run_file_lines;
  std::map<std::string, std::string> env;
  std::function<void(const std::string&)> on_output;
};

ProgramRun run_vornik(const std::optional<std::string>& cursor, const RunOptions& options = {}) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vornik-mw-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::path run_file = dir / "run.toml";
  {
    std::ofstream out(run_file);
    out << "corpus = \"x\"\nkind = \"mediawiki\"\nurl = \"" << WIKI << "\"\n";
    if (cursor) out << "cursor = " << json(*cursor).dump() << "\n";
    out << options.run_file_lines;
  }
  ChildResult child = run_child({VORNIK_PROGRAM,
                                 std::vector<std::string>{VORNIK_PROGRAM, "--tarvik-interface", "1",
                                                          "--config", run_file.string()},
                                 options.env,
                                 {"HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"},
                                 false},
                                options.on_output);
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

HttpClient listing_client() {
  return test_client({.time_limit = std::chrono::milliseconds(30000)});
}

// The wiki's answer to a query (`parameters` after formatversion=2); a failed
// request fails the test.
std::optional<JsonValue> ask_wiki(HttpClient& client, const std::string& parameters) {
  Result<JsonValue, RequestFailure> answer =
      get_json(client, WIKI + "/api.php?action=query&format=json&formatversion=2" + parameters);
  EXPECT_TRUE(answer) << answer.error();
  if (!answer) return std::nullopt;
  return std::move(answer).value();
}

// Namespace 0's page ids and titles in the wiki's listing order (allpages).
std::vector<std::pair<std::string, std::string>> listed_pages(HttpClient& client) {
  std::vector<std::pair<std::string, std::string>> listed;
  std::string continuation;
  while (true) {
    std::optional<JsonValue> answer =
        ask_wiki(client, "&list=allpages&apnamespace=0&aplimit=500" + continuation);
    if (!answer) return listed;
    for (const JsonValue& page : *find_path(*answer, "query.allpages")->if_array()) {
      listed.emplace_back(*text_at(page, "pageid"), *text_at(page, "title"));
    }
    std::optional<std::string> next = text_at(*answer, "continue.apcontinue");
    if (!next) return listed;
    continuation = "&apcontinue=" + encode_query_value(*next);
  }
}

// Every page of namespace 0, by page id, from the wiki's own listing.
std::map<std::string, WikiPage> wiki_pages() {
  HttpClient client = listing_client();
  std::vector<std::pair<std::string, std::string>> listed = listed_pages(client);
  std::map<std::string, WikiPage> pages;
  for (const auto& [id, title] : listed) pages[id].title = title;
  // Revision time and the redirect flag, a few dozen ids at a time.
  for (std::size_t i = 0; i < listed.size(); i += 50) {
    std::string list;
    for (std::size_t j = i; j < listed.size() && j < i + 50; ++j) {
      list += (list.empty() ? "" : "%7C") + listed[j].first;
    }
    std::optional<JsonValue> info =
        ask_wiki(client, "&prop=revisions|info&rvprop=timestamp&pageids=" + list);
    if (!info) return pages;
    for (const JsonValue& page : *find_path(*info, "query.pages")->if_array()) {
      WikiPage& known = pages[*text_at(page, "pageid")];
      known.timestamp = text_at(page, "revisions.0.timestamp").value_or("");
      known.redirect = find_path(page, "redirect") != nullptr;
    }
  }
  return pages;
}

// Whether the wiki's API reports the page missing within half a minute.
bool wait_until_missing(const std::string& page_id) {
  HttpClient client = listing_client();
  for (int attempt = 0; attempt < 60; ++attempt) {
    std::optional<JsonValue> info = ask_wiki(client, "&pageids=" + page_id);
    if (info && find_path(*info, "query.pages.0.missing") != nullptr) return true;
    ::usleep(500000);
  }
  return false;
}

// The host's view: the pages built from every doc and delete so far.
using View = std::map<std::string, json>;

void update_view(const ProgramRun& run, View& view) {
  for (const json& message : run.messages) {
    if (message.at("t") == "doc") view[message.at("address")] = message;
    if (message.at("t") == "delete") view.erase(message.at("address").get<std::string>());
  }
}

// The view holds exactly the wiki's pages, redirects included, each at its
// current title and revision time.
void expect_view_matches_wiki(const View& view) {
  std::map<std::string, WikiPage> pages = wiki_pages();
  for (const auto& [id, page] : pages) {
    auto found = view.find(id);
    if (found == view.end()) {
      ADD_FAILURE() << "page " << id << " (" << page.title << (page.redirect ? ", a redirect" : "")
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
    EXPECT_EQ(("\n" + text + "\n").find("\nContents\n"), std::string::npos) << pages[id].title;
  }
  EXPECT_EQ(ids.size(), pages.size());
  // The mark is the wiki's newest change of any kind and namespace, never
  // older than any page handed, and the wiki's clock when the read began.
  ASSERT_TRUE(run.cursor);
  ASSERT_EQ(run.cursor->size(), 41u) << *run.cursor;
  EXPECT_TRUE(is_canonical_time(run.cursor->substr(0, 20))) << *run.cursor;
  EXPECT_EQ((*run.cursor)[20], '|') << *run.cursor;
  EXPECT_TRUE(is_canonical_time(run.cursor->substr(21))) << *run.cursor;
  EXPECT_GE(run.cursor->substr(0, 20), newest);
  EXPECT_GE(run.cursor->substr(21), run.cursor->substr(0, 20));

  // The corpus has a table of contents on Solar System: its headings stay as
  // text, the box listing them does not.
  auto solar = std::find_if(run.docs.begin(), run.docs.end(),
                            [](const json& d) { return d.at("address") == "31"; });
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
    // Seen on a loaded machine: the wiki's API still listed the page round 1
    // deletes for a while after the maintenance script returned. What the
    // program must hand depends on what the wiki answers, so wait until the
    // wiki itself says the page is gone.
    if (round == 1) {
      ASSERT_TRUE(wait_until_missing("24")) << "the wiki still has page 24";
    }
    ProgramRun run = run_vornik(cursor);
    expect_finished(run, false);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.deletes.empty());
    EXPECT_GE(*run.cursor, start);
    if (round == 1) {
      EXPECT_NE(std::find(run.deletes.begin(), run.deletes.end(), "24"), run.deletes.end());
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

  // With nothing new, the mark's changes time stays where it was (the wiki's
  // clock beside it moves on). The change list's start is inclusive, so the
  // changes stamped exactly at the cursor come again; they must leave the
  // view as it is.
  ProgramRun quiet = run_vornik(cursor);
  expect_finished(quiet, false);
  ASSERT_TRUE(quiet.cursor && cursor);
  EXPECT_EQ(quiet.cursor->substr(0, 21), cursor->substr(0, 21));
  EXPECT_GE(*quiet.cursor, *cursor);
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
  const std::string tail = ", and this corpus was last read at " + first.cursor->substr(0, 20) +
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

// The text of each page a run handed, by page id.
std::map<std::string, std::string> texts_of(const ProgramRun& run) {
  std::map<std::string, std::string> texts;
  for (const json& doc : run.docs) texts[doc.at("address")] = doc.at("text");
  return texts;
}

// The host's texts equal those of a fresh full read, page for page.
void expect_texts_match_a_full_read(const View& view) {
  ProgramRun fresh = run_vornik(std::nullopt);
  ASSERT_EQ(fresh.exit_status, 0) << fresh.err;
  std::map<std::string, std::string> texts = texts_of(fresh);
  EXPECT_EQ(view.size(), texts.size());
  for (const auto& [id, doc] : view) {
    auto found = texts.find(id);
    if (found == texts.end()) continue;  // reported by the size above
    EXPECT_EQ(doc.at("text"), found->second)
        << "page " << id << " (" << doc.value("title", "") << ") holds stale text";
  }
}

// Editing a template changes the text of every page that shows it, without
// a change of their own: once the wiki's job queue has rendered them again,
// the next incremental read hands them with the new text, and later runs
// with nothing new do not hand them again.
TEST(MediaWikiWiki, PagesReRenderedByATemplateEditAreReadOnce) {
  SKIP_WITHOUT_WIKI();
  const std::vector<std::string> probes = {"Vornik probe 1", "Vornik probe 2", "Vornik probe 3"};
  seed_edit("Template:Vornik note", "ALPHA-0");
  for (const std::string& probe : probes) seed_edit(probe, "Before {{Vornik note}} after.\n");
  seed({"jobs"});
  // A later change of the namespace, so that the cursor is not the probes'
  // creation: the change list's start is inclusive, and a change stamped at
  // the cursor is listed, and its page handed, again on every run.
  ::sleep(1);
  seed_edit("Vornik filler", "A page changed after the probes.\n");
  ProgramRun first = run_vornik(std::nullopt);
  expect_finished(first, true);
  View view;
  update_view(first, view);
  std::optional<std::string> cursor = first.cursor;

  auto is_probe = [&](const json& doc) {
    return std::find(probes.begin(), probes.end(), doc.value("title", "")) != probes.end();
  };
  auto handed_probes = [&](const ProgramRun& run) {
    std::set<std::string> handed;
    for (const json& doc : run.docs) {
      if (is_probe(doc)) handed.insert(doc.value("title", ""));
    }
    return handed;
  };

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string note = "NOTE-" + std::to_string(round);
    seed_edit("Template:Vornik note", note);
    if (round == 2) seed({"more"});
    seed({"jobs"});

    // Without the scan, nothing brings the probes: their text would stay stale.
    ProgramRun ignored = run_vornik(cursor, {"rerenders = \"ignore\"\n", {}, {}});
    expect_finished(ignored, false);
    EXPECT_TRUE(handed_probes(ignored).empty());
    // Its mark still carries the wiki's clock, which settles its second.
    ASSERT_TRUE(ignored.cursor);
    EXPECT_EQ(ignored.cursor->size(), 41u) << *ignored.cursor;

    ProgramRun run = run_vornik(cursor);
    expect_finished(run, false);
    EXPECT_EQ(handed_probes(run).size(), probes.size());
    for (const json& doc : run.docs) {
      if (!is_probe(doc)) continue;
      EXPECT_NE(doc.at("text").get<std::string>().find(note), std::string::npos) << doc.dump();
    }
    ASSERT_TRUE(run.cursor);
    EXPECT_EQ(run.cursor->size(), 41u) << *run.cursor;
    update_view(run, view);
    expect_view_matches_wiki(view);
    expect_texts_match_a_full_read(view);
    cursor = run.cursor;

    // Nothing new: the probes come at most once more (their job may have
    // run in the same second as the anchor).
    int again = 0;
    for (int quiet = 1; quiet <= 3; ++quiet) {
      ProgramRun next = run_vornik(cursor);
      expect_finished(next, false);
      if (!handed_probes(next).empty()) ++again;
      update_view(next, view);
      cursor = next.cursor;
    }
    EXPECT_LE(again, 1);
  }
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

// More than 500 pages, read under a result-size limit small enough that the
// wiki cuts each listing answer: its `continue` then goes on with the page
// information of the same pages (`incontinue`) before it gives the next
// pages (`gapcontinue`). Every page is read, none twice.
TEST(MediaWikiWiki, ManyPagesAreReadAcrossContinuationAndResultSizeCuts) {
  SKIP_WITHOUT_WIKI();
  std::map<std::string, WikiPage> pages = wiki_pages();
  if (pages.size() <= 500) {
    seed({"bulk", "520"});
    pages = wiki_pages();
  }
  ASSERT_GT(pages.size(), 500u);

  set_wiki_access({{"WIKI_API_MAX_RESULT_SIZE", "60000"}});
  HttpClient client = listing_client();
  std::optional<JsonValue> cut = ask_wiki(client,
                                          "&generator=allpages&gapnamespace=0&gaplimit=500"
                                          "&prop=revisions|info&rvprop=timestamp&inprop=url");
  ProgramRun run = run_vornik(std::nullopt);
  set_wiki_access({});
  ASSERT_TRUE(cut);
  EXPECT_TRUE(find_path(*cut, "continue.incontinue")) << "the listing was not cut";
  EXPECT_FALSE(find_path(*cut, "batchcomplete"));

  expect_finished(run, true);
  View view;
  update_view(run, view);
  EXPECT_EQ(run.docs.size(), pages.size());
  EXPECT_EQ(view.size(), pages.size());
  expect_view_matches_wiki(view);
  for (const json& doc : run.docs) {
    EXPECT_EQ(doc.value("url", "").rfind(PAGE_URL_PREFIX, 0), 0u) << doc.dump();
  }
}

// A single "vornik: " line on standard error, no done: a failed run.
void expect_failed_naming(const ProgramRun& run, const std::string& code) {
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_FALSE(run.complete.has_value()) << "a refused run ended with done";
  EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
  EXPECT_EQ(run.err.rfind("vornik: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(code), std::string::npos) << run.err;
}

// Pages moved out of namespace 0, into it, and within it leaving a redirect:
// after each, an incremental read leaves the host's view equal to the wiki.
TEST(MediaWikiWiki, MovesAcrossNamespacesKeepTheHostInStep) {
  SKIP_WITHOUT_WIKI();
  View view;
  ProgramRun first = run_vornik(std::nullopt);
  expect_finished(first, true);
  update_view(first, view);
  std::optional<std::string> cursor = first.cursor;
  seed_edit("User:Admin/Draft planet", "'''Draft planet''' is a planet not yet found.\n");

  struct Step {
    const char* name;
    std::vector<std::string> move;
  };
  const std::vector<Step> steps = {
      {"out of namespace 0", {"move", "Ceres (dwarf planet)", "User:Admin/Ceres", "--no-redirect"}},
      {"into namespace 0", {"move", "User:Admin/Draft planet", "Draft planet"}},
      {"within, leaving a redirect", {"move", "Haumea", "Haumea (dwarf planet)"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    seed(step.move);
    ProgramRun run = run_vornik(cursor);
    expect_finished(run, false);
    update_view(run, view);
    expect_view_matches_wiki(view);
    cursor = run.cursor;
  }
  EXPECT_EQ(view.count("9"), 0u) << "the page moved out is still in the view";
}

// A private wiki answers every request with readapidenied: without the right
// credential the run fails loudly instead of ending as an empty, finished one.
// A misspelt key or an empty variable fails before the first request.
TEST(MediaWikiWiki, APrivateWikiIsReadOnlyWithItsToken) {
  SKIP_WITHOUT_WIKI();
  set_wiki_access({{"WIKI_PRIVATE", "1"}, {"WIKI_BEARER_TOKEN", "reader-t0ken"}});
  struct Case {
    const char* name;
    std::string lines;
    std::string token;
    std::string failure = "readapidenied";
  };
  const std::vector<Case> refused = {
      {"no token", "", ""},
      {"wrong token", "token = \"env:VORNIK_WIKI_TOKEN\"\n", "wrong"},
      {"misspelled token key", "tokn = \"env:VORNIK_WIKI_TOKEN\"\n", "reader-t0ken",
       "`tokn` is not a setting of vornik; did you mean `token`?"},
      {"empty token variable", "token = \"env:VORNIK_WIKI_TOKEN\"\n", "",
       "`token` names VORNIK_WIKI_TOKEN, which is set but empty"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    for (const std::optional<std::string>& cursor :
         {std::optional<std::string>(), std::optional<std::string>("2020-01-01T00:00:00Z")}) {
      ProgramRun run = run_vornik(cursor, {c.lines, {{"VORNIK_WIKI_TOKEN", c.token}}, {}});
      expect_failed_naming(run, c.failure);
      EXPECT_TRUE(run.docs.empty());
    }
  }

  RunOptions with_token{
      "token = \"env:VORNIK_WIKI_TOKEN\"\n", {{"VORNIK_WIKI_TOKEN", "reader-t0ken"}}, {}};
  ProgramRun full = run_vornik(std::nullopt, with_token);
  set_wiki_access({});  // the listing of the wiki's pages below reads as anyone
  expect_finished(full, true);
  View view;
  update_view(full, view);
  expect_view_matches_wiki(view);

  set_wiki_access({{"WIKI_PRIVATE", "1"}, {"WIKI_BEARER_TOKEN", "reader-t0ken"}});
  std::string start = seed({"more"});
  ProgramRun incremental = run_vornik(full.cursor, with_token);
  set_wiki_access({});
  expect_finished(incremental, false);
  EXPECT_FALSE(incremental.docs.empty());
  EXPECT_GE(incremental.cursor.value_or(""), start);
  update_view(incremental, view);
  expect_view_matches_wiki(view);
}

// A namespace the wiki does not have: its listing answers badvalue.
TEST(MediaWikiWiki, ANamespaceTheWikiRefusesFailsTheRun) {
  SKIP_WITHOUT_WIKI();
  ProgramRun run = run_vornik(std::nullopt, {"space = \"99\"\n", {}, {}});
  expect_failed_naming(run, "badvalue");
  EXPECT_NE(run.err.find("; check `space`: this wiki has no namespace of that number"),
            std::string::npos)
      << run.err;
}

// A cursor that is not one of the wiki's times (no time at all, or the
// wiki's 14-digit form, which would compare wrongly with its times) reads
// every page, with a note naming the cursor.
TEST(MediaWikiWiki, ACursorNotOfThisWikiReadsInFull) {
  SKIP_WITHOUT_WIKI();
  for (const std::string cursor : {"yesterday", "20240101000000"}) {
    ProgramRun run = run_vornik(cursor);
    expect_finished(run, true);
    EXPECT_EQ(run.err, "vornik: the run file's `cursor` is \"" + cursor +
                           "\", which is not one of this wiki's times (YYYY-MM-DDTHH:MM:SSZ, or "
                           "two of them joined by \"|\") \xE2\x80\x94 every page was read "
                           "instead\n");
    View view;
    update_view(run, view);
    expect_view_matches_wiki(view);
  }
}

// Moves the whole history of the wiki back two hours in its SQLite database
// (change rows, log rows and the pages' render times), as if it had stood
// still since: a test cannot wait an hour for a second to settle.
void move_history_back_two_hours() {
  const std::string script =
      "import sqlite3, sys\n"
      "db = sqlite3.connect(sys.argv[1])\n"
      "for table, column in (('recentchanges', 'rc_timestamp'), ('logging', 'log_timestamp'),\n"
      "                      ('page', 'page_touched')):\n"
      "    c = column\n"
      "    db.execute(f\"UPDATE {table} SET {c} = strftime('%Y%m%d%H%M%S', substr({c}, 1, 4) || "
      "'-' \"\n"
      "               f\"|| substr({c}, 5, 2) || '-' || substr({c}, 7, 2) || ' ' || substr({c}, 9, "
      "2) \"\n"
      "               f\"|| ':' || substr({c}, 11, 2) || ':' || substr({c}, 13, 2), '-2 "
      "hours')\")\n"
      "db.commit()\n";
  ChildResult result =
      run_child({"/usr/bin/python3",
                 std::vector<std::string>{"python3", "-c", script, WIKI_DIR + "/data/wiki.sqlite"},
                 {},
                 {},
                 false});
  ASSERT_EQ(result.exit_status, 0) << result.err;
}

// After a bulk edit the wiki goes quiet. Once its newest change is two hours
// old, a full read's mark pairs that change with the wiki's clock, and the
// second of the change has settled: the first incremental read after the
// full read, and every quiet run after it, hand nothing; a page touched
// after the full read began is the one page the next run hands.
TEST(MediaWikiWiki, QuietRunsAfterABulkEditHandNothing) {
  SKIP_WITHOUT_WIKI();
  for (int i = 1; i <= 5; ++i) {
    seed_edit("Vornik bulk " + std::to_string(i), "Changed by a bulk edit.\n");
  }
  move_history_back_two_hours();
  ProgramRun full = run_vornik(std::nullopt);
  expect_finished(full, true);
  ASSERT_TRUE(full.cursor);
  ASSERT_EQ(full.cursor->size(), 41u) << *full.cursor;
  std::string cursor = *full.cursor;
  View view;
  update_view(full, view);
  for (int quiet = 1; quiet <= 3; ++quiet) {
    SCOPED_TRACE("quiet run " + std::to_string(quiet));
    ProgramRun run = run_vornik(cursor);
    expect_finished(run, false);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.docs.empty()) << run.docs.size() << " pages, the first "
                                  << run.docs.front().value("title", "");
    EXPECT_TRUE(run.deletes.empty());
    ASSERT_TRUE(run.cursor);
    EXPECT_EQ(run.cursor->substr(0, 20), cursor.substr(0, 20));
    cursor = *run.cursor;
  }
  seed_edit("Vornik bulk 1", "Changed after the quiet runs.\n");
  ProgramRun next = run_vornik(cursor);
  expect_finished(next, false);
  ASSERT_EQ(next.docs.size(), 1u);
  EXPECT_EQ(next.docs[0].value("title", ""), "Vornik bulk 1");
  update_view(next, view);
  expect_view_matches_wiki(view);
}

// A full read of more than one listing batch takes long enough on a real wiki
// for pages to change under it. A page of the first batch edited after it was
// handed, then a page of the second batch edited before its listing: the next
// incremental read hands both.
TEST(MediaWikiWiki, EditsDuringALongFullReadAreReadNext) {
  SKIP_WITHOUT_WIKI();
  HttpClient client = listing_client();
  std::vector<std::pair<std::string, std::string>> listed = listed_pages(client);
  if (listed.size() <= 500) {  // run alone, without the test before it
    seed({"bulk", "520"});
    listed = listed_pages(client);
  }
  ASSERT_GT(listed.size(), 500u);
  const std::string late_title = listed.back().second;  // in the second batch
  std::string early_id;
  RunOptions options;
  options.on_output = [&](const std::string& out) {
    if (!early_id.empty()) return;
    for (const std::string& line : lines_of(out)) {
      json message = json::parse(line);
      if (message.at("t") != "doc") continue;
      early_id = message.at("address");
      seed_edit(message.at("title"), "Edited while the full read ran.\n");
      // A later second, so that the newest listed revision would have passed
      // the first edit.
      ::sleep(1);
      seed_edit(late_title, "Also edited while the full read ran.\n");
      return;
    }
  };
  ProgramRun full = run_vornik(std::nullopt, options);
  expect_finished(full, true);
  ASSERT_FALSE(early_id.empty());
  View view;
  update_view(full, view);

  ProgramRun next = run_vornik(full.cursor);
  expect_finished(next, false);
  std::set<std::string> handed;
  for (const json& doc : next.docs) handed.insert(doc.at("title"));
  EXPECT_TRUE(handed.count(view.at(early_id).value("title", "")))
      << "the page edited after it was handed was not read again";
  EXPECT_TRUE(handed.count(late_title));
  update_view(next, view);
  expect_view_matches_wiki(view);
}

void stop_wiki() {
  std::string program = std::string(WIKI_SCRIPTS) + "/start-wiki";
  ChildResult result = run_child({program,
                                  std::vector<std::string>{program, "stop", "--dir", WIKI_DIR,
                                                           "--port", std::to_string(WIKI_PORT)},
                                  {},
                                  {},
                                  false});
  EXPECT_EQ(result.exit_status, 0) << result.err;
}

// A full read whose wiki goes down after its first batch fails, but its last
// mark is where it can be resumed: the next run reads no page of that batch
// again, hands the rest, and after one more incremental run the host equals
// the wiki.
TEST(MediaWikiWiki, AFullReadThatFailsIsResumedAfterItsLastBatch) {
  SKIP_WITHOUT_WIKI();
  if (wiki_pages().size() <= 500) seed({"bulk", "520"});
  RunOptions options;
  options.run_file_lines = "retries = \"0\"\n";
  bool stopped = false;
  options.on_output = [&](const std::string& out) {
    if (stopped || out.find("\"cursor\":\"resume|") == std::string::npos) return;
    stopped = true;
    stop_wiki();
  };
  ProgramRun failed = run_vornik(std::nullopt, options);
  set_wiki_access({});  // starts the wiki again
  ASSERT_TRUE(stopped) << "no resume mark";
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_FALSE(failed.complete.has_value());
  ASSERT_TRUE(failed.cursor && failed.cursor->starts_with("resume|")) << failed.err;
  // The pages of the batches the failed run finished, handed before its last mark.
  std::set<std::string> finished;
  std::set<std::string> since_mark;
  for (const json& message : failed.messages) {
    if (message.at("t") == "doc") since_mark.insert(message.at("address"));
    if (message.at("t") == "mark") finished.merge(since_mark);
  }
  ASSERT_GE(finished.size(), 500u);
  View view;
  update_view(failed, view);

  ProgramRun resumed = run_vornik(failed.cursor);
  expect_finished(resumed, false);
  EXPECT_NE(resumed.err.find("this run resumed the full read"), std::string::npos) << resumed.err;
  for (const json& doc : resumed.docs) {
    EXPECT_FALSE(finished.count(doc.at("address"))) << "read again: " << doc.dump();
  }
  EXPECT_FALSE(resumed.docs.empty());
  update_view(resumed, view);

  ProgramRun next = run_vornik(resumed.cursor);
  expect_finished(next, false);
  update_view(next, view);
  expect_view_matches_wiki(view);
  expect_texts_match_a_full_read(view);
}

}  // namespace
}  // namespace vornik::test
