// The host's view equals the wiki after every run. A simulated MediaWiki
// changes at random between runs (and sometimes during one); after each run
// the host's view, rebuilt from what the reader handed (a doc stores, a
// delete removes, a complete run drops what it did not hand), is compared
// with the wiki's pages of namespace 0.
//
// Seeds and rounds: VORNIK_SYNC_SEEDS (seeds 1 to N) and VORNIK_SYNC_ROUNDS
// from the environment, as scripts/sync-soak sets them; a few fixed seeds by
// default.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/support/test_client.h"
#include "tests/sync/model_wiki.h"

namespace vornik::testing {
namespace {

std::size_t setting(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::strtoul(value, nullptr, 10);
}

struct HostView {
  std::map<std::string, CorpusPage> pages;
  std::optional<std::string> cursor;
};

// One run as the host makes it: the cursor of the last mark goes into the
// next run; a failed run keeps what it handed and moves no cursor.
Status run_reader(const std::string& wiki, HostView& view) {
  HttpClient client = test_client({.time_limit = std::chrono::milliseconds(10000)});
  std::set<std::string> handed;
  std::optional<std::string> mark;
  Emit emit = [&](ReadItem item) -> Status {
    if (auto* page = std::get_if<PageRecord>(&item)) {
      view.pages[page->address] = {page->title.value_or(""),
                                   page->timestamp.value_or(""), page->body};
      handed.insert(page->address);
    } else if (auto* gone = std::get_if<DeleteItem>(&item)) {
      view.pages.erase(gone->address);
    } else {
      mark = std::get<MarkItem>(item).cursor;
    }
    return {};
  };
  Result<ReadOutcome> outcome =
      read_mediawiki(client, wiki, std::string("0"), view.cursor, emit);
  if (!outcome) return std::move(outcome).failure();
  if (mark) view.cursor = mark;
  if (outcome->complete) {
    std::erase_if(view.pages, [&](const auto& entry) { return !handed.count(entry.first); });
  }
  return {};
}

std::string describe(const std::optional<CorpusPage>& page) {
  if (!page) return "absent";
  return "\"" + page->title + "\" at " + page->timestamp + ", " + page->body;
}

// Every page on which the view and the wiki differ, with its history.
std::vector<std::string> divergences(const HostView& view, const ModelWiki& wiki) {
  std::map<std::string, CorpusPage> corpus = wiki.corpus();
  std::set<std::string> ids;
  for (const auto& [id, page] : corpus) ids.insert(id);
  for (const auto& [id, page] : view.pages) ids.insert(id);
  std::vector<std::string> found;
  for (const std::string& id : ids) {
    auto in_view = view.pages.find(id);
    auto in_wiki = corpus.find(id);
    std::optional<CorpusPage> held, real;
    if (in_view != view.pages.end()) held = in_view->second;
    if (in_wiki != corpus.end()) real = in_wiki->second;
    if (held == real) continue;
    found.push_back("page " + id + ": the host holds " + describe(held) + ", the wiki has " +
                    describe(real) + "\n" + wiki.history(id));
  }
  return found;
}

struct Tally {
  std::size_t rounds = 0;
  std::size_t compared = 0;
  std::size_t divergences = 0;
  std::size_t unavoidable = 0;
};

void run_seed(std::uint64_t seed, std::size_t rounds, Tally& tally) {
  ModelWiki wiki(seed);
  std::mt19937_64 random(seed * 7919 + 1);
  // Requests before which the wiki changes during a run: a full read of a
  // large wiki takes hours, and pages change under it.
  std::mutex mutex;
  std::set<int> change_at;
  int requests = 0;
  bool changed_during = false;
  TestServer server([&](const HttpRequest& request) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (change_at.count(++requests)) {
        wiki.random_change();
        changed_during = true;
      }
    }
    return wiki.answer(request);
  });
  const std::string address = server.base_url() + "/w";
  HostView view;
  for (std::size_t round = 1; round <= rounds; ++round) {
    std::size_t count = 1 + random() % 6;
    for (std::size_t i = 0; i < count; ++i) wiki.random_change();
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests = 0;
      changed_during = false;
      change_at.clear();
      if (random() % 3 == 0) {
        for (int i = 0; i < 4; ++i) change_at.insert(static_cast<int>(1 + random() % 1200));
      }
    }
    bool purged_empty = wiki.change_list_purged_empty(view.cursor);

    Status run = run_reader(address, view);
    ASSERT_TRUE(run) << "seed " << seed << ", round " << round << ": " << run.error();
    ++tally.rounds;
    // A change during the run may land after what the run read; the next
    // quiet run must bring the view level with the wiki.
    if (std::lock_guard<std::mutex> lock(mutex); changed_during) continue;
    ++tally.compared;
    std::vector<std::string> found = divergences(view, wiki);
    if (found.empty()) continue;
    if (purged_empty) {
      // The change list was purged down to nothing: the wiki cannot tell
      // what changed since the cursor. Counted apart; the host starts over.
      ++tally.unavoidable;
      view = HostView{};
      ASSERT_TRUE(run_reader(address, view));
      continue;
    }
    tally.divergences += found.size();
    std::string report;
    for (const std::string& line : found) report += line;
    ADD_FAILURE() << "seed " << seed << ", round " << round << " (wiki time " << wiki.now()
                  << ", cursor " << view.cursor.value_or("none") << "):\n"
                  << report;
    return;
  }
}

TEST(SyncModel, TheHostsViewEqualsTheWikiAfterEveryRun) {
  std::size_t seeds = setting("VORNIK_SYNC_SEEDS", 4);
  std::size_t rounds = setting("VORNIK_SYNC_ROUNDS", 60);
  Tally tally;
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    run_seed(seed, rounds, tally);
  }
  std::printf("sync: %zu seeds, %zu runs, %zu compared, %zu divergences, "
              "%zu unavoidable (change list purged to nothing)\n",
              seeds, tally.rounds, tally.compared, tally.divergences, tally.unavoidable);
  EXPECT_EQ(tally.divergences, 0u);
}

}  // namespace
}  // namespace vornik::testing
