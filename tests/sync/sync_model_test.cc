// The host's view equals the wiki after every run. A simulated MediaWiki
// changes at random between runs (and sometimes during one); after each run
// the host's view, rebuilt from what the reader handed (a doc stores, a
// delete removes, a complete run drops what it did not hand), is compared
// with the wiki's pages of namespace 0: ids, titles, revision times and the
// texts a parse gives now.
//
// The wiki's pages transclude templates; a template edit changes their text
// only when the wiki's job queue renders them again, some time later, maybe
// while a run reads (model_wiki.h). Such a page has no change of its own, so
// only the reader's re-render scan can bring its new text; a page whose job
// has not run yet still parses to its old text and is no divergence.
//
// Every incremental run during which the wiki stood still is also checked
// for what it read again: only pages with a change since the cursor's change
// time, or touched since the wiki's time the previous run was told when it
// began, may be handed. A re-render is read once, not on every run.
//
// Seeds and rounds: VORNIK_SYNC_SEEDS (seeds 1 to N) and VORNIK_SYNC_ROUNDS
// from the environment, as scripts/sync-soak sets them; a few fixed seeds by
// default.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "src/date/timestamp.h"
#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/api_server.h"
#include "tests/support/in_process_requests.h"
#include "tests/sync/model_wiki.h"

namespace vornik::test {
namespace {

std::size_t setting(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::strtoul(value, nullptr, 10);
}

struct HostView {
  std::map<std::string, CorpusPage> pages;
  std::optional<std::string> cursor;
};

struct Run {
  bool complete = false;
  std::set<std::string> handed;  // ids of the pages handed
};

// One run as the host makes it: the cursor of the last mark goes into the
// next run; a failed run keeps what it handed and moves no cursor.
Result<Run> run_reader(const ApiAnswerer& answerer, const ModelWiki& model, HostView& view,
                       Rerenders rerenders) {
  // The machine's clock keeps the model wiki's time, so that the wiki's
  // clock is trusted.
  InProcessRequests client(
      [&answerer](const HttpRequest& request) { return answer_api(request, answerer, {}); },
      {.machine_clock =
           [&model] {
             return std::chrono::system_clock::time_point(
                 std::chrono::seconds(seconds_since_epoch(model.now()).value_or(0)));
           }},
      Keep::nothing);
  const std::string wiki = std::string(IN_PROCESS_BASE) + "/w";
  Run run;
  std::optional<std::string> mark;
  Emit emit = [&](ReadItem item) -> Status {
    if (auto* page = std::get_if<PageItem>(&item)) {
      view.pages[page->address] = {page->title.value_or(""), page->timestamp.value_or(""),
                                   page->body};
      run.handed.insert(page->address);
    } else if (auto* gone = std::get_if<DeleteItem>(&item)) {
      view.pages.erase(gone->address);
    } else {
      mark = std::get<MarkItem>(item).cursor;
    }
    return {};
  };
  TRY_ASSIGN(ReadOutcome outcome,
             read_mediawiki(client, MediaWikiSettings{.url = wiki, .rerenders = rerenders},
                            view.cursor, emit));
  if (mark) view.cursor = mark;
  run.complete = outcome.complete;
  if (run.complete) {
    std::erase_if(view.pages, [&](const auto& entry) { return !run.handed.count(entry.first); });
  }
  return run;
}

std::string describe(const std::optional<CorpusPage>& page) {
  if (!page) return "absent";
  return "\"" + page->title + "\" at " + page->timestamp + ", " + page->body;
}

struct Divergence {
  std::string text;  // the page, both sides and its history
  bool text_only;    // the same page, title and revision, another text
};

// Every page on which the view and the wiki differ.
std::vector<Divergence> divergences(const HostView& view, const ModelWiki& wiki) {
  std::map<std::string, CorpusPage> corpus = wiki.corpus();
  std::set<std::string> ids;
  for (const auto& [id, page] : corpus) ids.insert(id);
  for (const auto& [id, page] : view.pages) ids.insert(id);
  std::vector<Divergence> found;
  for (const std::string& id : ids) {
    auto in_view = view.pages.find(id);
    auto in_wiki = corpus.find(id);
    std::optional<CorpusPage> held, real;
    if (in_view != view.pages.end()) held = in_view->second;
    if (in_wiki != corpus.end()) real = in_wiki->second;
    if (held == real) continue;
    bool text_only =
        held && real && held->title == real->title && held->timestamp == real->timestamp;
    found.push_back({"page " + id + ": the host holds " + describe(held) + ", the wiki has " +
                         describe(real) + "\n" + wiki.history(id),
                     text_only});
  }
  return found;
}

struct Tally {
  std::size_t rounds = 0;
  std::size_t compared = 0;
  std::size_t divergences = 0;
  std::size_t unavoidable = 0;
  std::size_t rereads_checked = 0;
  std::size_t rereads_unexpected = 0;  // pages handed again for nothing
  std::size_t stale_texts = 0;         // with the scan off: texts left behind
  std::size_t jobs_during = 0;         // runs during which the job queue ran
  std::size_t texts_rerendered = 0;
};

// The pages a run handed beyond what it may hand again, with their histories.
std::string unexpected_rereads(const std::set<std::string>& handed,
                               const std::set<std::string>& allowed, const ModelWiki& wiki) {
  std::string report;
  for (const std::string& id : handed) {
    if (allowed.count(id)) continue;
    report +=
        "page " + id + " was handed again without a change or a re-render:\n" + wiki.history(id);
  }
  return report;
}

// The rounds of one seed, until the first failure. With the scan on, any
// divergence fails; with it off, pages whose text only a re-render changed
// are counted in `stale_texts`, and any other divergence fails.
void run_rounds(ModelWiki& wiki, std::uint64_t seed, std::size_t rounds, Rerenders rerenders,
                Tally& tally) {
  std::mt19937_64 random(seed * 7919 + 1);
  // Requests before which the wiki changes during a run (a full read of a
  // large wiki takes hours, and pages change under it), or its job queue
  // runs (within the first requests, so that it falls between the wiki's
  // time being told and the scan).
  std::mutex mutex;
  std::set<int> change_at;
  std::set<int> jobs_at;
  int requests = 0;
  bool changed_during = false;
  ApiAnswerer answerer = [&](const RequestTarget& request) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++requests;
      if (change_at.count(requests)) {
        wiki.random_change();
        changed_during = true;
      }
      if (jobs_at.count(requests) && wiki.run_jobs() != 0) {
        changed_during = true;
        ++tally.jobs_during;
      }
    }
    return wiki.answer(request);
  };
  HostView view;
  // What the next run's scan is to compare `touched` with: the wiki's time
  // told to the last incremental run, or the last full read's mark.
  std::string anchor;
  auto read = [&](Run& run) -> bool {
    Result<Run> done = run_reader(answerer, wiki, view, rerenders);
    if (!done) {
      ADD_FAILURE() << "seed " << seed << ": " << done.error();
      return false;
    }
    run = std::move(*done);
    // Every mark carries the wiki's time told before the run read anything.
    std::optional<MediaWikiCursor> last = read_cursor(view.cursor.value_or(""));
    anchor = last ? last->anchor : "";
    return true;
  };
  for (std::size_t round = 1; round <= rounds; ++round) {
    std::size_t count = random() % 7;
    for (std::size_t i = 0; i < count; ++i) wiki.random_change();
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests = 0;
      changed_during = false;
      change_at.clear();
      jobs_at.clear();
      if (random() % 3 == 0) {
        for (int i = 0; i < 4; ++i) change_at.insert(static_cast<int>(1 + random() % 1200));
      }
      if (random() % 3 == 0) jobs_at.insert(static_cast<int>(1 + random() % 30));
    }
    bool purged_empty = wiki.change_list_purged_empty(view.cursor);
    std::optional<std::string> cursor = view.cursor;
    std::string last_anchor = anchor;

    Run run;
    if (!read(run)) return;
    ++tally.rounds;
    // A change during the run may land after what the run read; the next
    // quiet run must bring the view level with the wiki.
    if (std::lock_guard<std::mutex> lock(mutex); changed_during) continue;
    ++tally.compared;
    if (cursor && !run.complete) {
      ++tally.rereads_checked;
      // With the scan off, no page is read for its `touched`.
      std::string touched_from = rerenders == Rerenders::read ? last_anchor : "~";
      std::string report = unexpected_rereads(
          run.handed, wiki.changed_since(read_cursor(*cursor)->changes, touched_from), wiki);
      if (!report.empty()) {
        ++tally.rereads_unexpected;
        ADD_FAILURE() << "seed " << seed << ", round " << round << " (wiki time " << wiki.now()
                      << ", cursor " << *cursor << ", anchor " << last_anchor << "):\n"
                      << report;
        return;
      }
    }
    std::vector<Divergence> found = divergences(view, wiki);
    std::string report;
    std::size_t stale = 0;
    for (const Divergence& d : found) {
      if (rerenders == Rerenders::ignore && d.text_only) {
        ++stale;
      } else {
        report += d.text;
      }
    }
    tally.stale_texts += stale;
    if (report.empty()) continue;
    if (purged_empty) {
      // The change list was purged down to nothing: the wiki cannot tell
      // what changed since the cursor. Counted apart; the host starts over.
      ++tally.unavoidable;
      view = HostView{};
      if (!read(run)) return;
      continue;
    }
    tally.divergences += found.size() - stale;
    ADD_FAILURE() << "seed " << seed << ", round " << round << " (wiki time " << wiki.now()
                  << ", cursor " << view.cursor.value_or("none") << "):\n"
                  << report;
    return;
  }
}

void run_seed(std::uint64_t seed, std::size_t rounds, Rerenders rerenders, Tally& tally) {
  ModelWiki wiki(seed);
  run_rounds(wiki, seed, rounds, rerenders, tally);
  tally.texts_rerendered += wiki.texts_rerendered();
}

void print(const char* what, std::size_t seeds, const Tally& tally) {
  std::printf(
      "sync (%s): %zu seeds, %zu runs, %zu compared, %zu divergences, "
      "%zu unavoidable (change list purged to nothing); %zu texts changed by "
      "jobs, %zu runs with jobs during them, %zu runs checked for what they "
      "read again (%zu read more), %zu stale texts\n",
      what, seeds, tally.rounds, tally.compared, tally.divergences, tally.unavoidable,
      tally.texts_rerendered, tally.jobs_during, tally.rereads_checked, tally.rereads_unexpected,
      tally.stale_texts);
}

TEST(SyncModel, TheHostsViewEqualsTheWikiAfterEveryRun) {
  std::size_t seeds = setting("VORNIK_SYNC_SEEDS", 4);
  std::size_t rounds = setting("VORNIK_SYNC_ROUNDS", 60);
  Tally tally;
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    run_seed(seed, rounds, Rerenders::read, tally);
  }
  print("re-render scan on", seeds, tally);
  EXPECT_EQ(tally.divergences, 0u);
  EXPECT_EQ(tally.rereads_unexpected, 0u);
  // The model re-renders texts at all, or the test above proves little.
  EXPECT_GT(tally.texts_rerendered, 0u);
}

// Without the scan the reader is what it was before it: ids, titles and
// revision times still follow the wiki, but a text changed by a template
// edit stays behind. That the model shows such texts is what makes the
// test above catch a scan that misses them.
TEST(SyncModel, WithoutTheRerenderScanOnlyTextsFallBehind) {
  const std::size_t seeds = 2;
  Tally tally;
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    run_seed(seed, 60, Rerenders::ignore, tally);
  }
  print("re-render scan off", seeds, tally);
  EXPECT_EQ(tally.divergences, 0u);
  EXPECT_EQ(tally.rereads_unexpected, 0u);
  EXPECT_GT(tally.stale_texts, 0u);
}

}  // namespace
}  // namespace vornik::test
