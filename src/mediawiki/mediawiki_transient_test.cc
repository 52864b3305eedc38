// The MediaWiki reader asks again after the wiki's transient failures, sends
// `maxlag`, and ends every run of a wiki that fails now and then complete.
#include "src/mediawiki/mediawiki_transient.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/fake_api.h"
#include "tests/fakes/generated_wiki.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"
#include "tests/support/transient_faults.h"

namespace vornik::test {
namespace {

const std::string PAGE_1 = listed_page(
    {.id = 1, .title = "One", .revision_time = "2026-01-01T00:00:00Z", .touched = "", .url = ""});

// A wiki of one page, whose parse is failed as a test asks.
struct OnePageWiki {
  FakeApi api{Serving::loopback};
  OnePageWiki() {
    api.on(ask::listing(), pages_answer("[" + PAGE_1 + "]"));
    api.on(ask::parse(1), parse_answer(1, "<p>One</p>", "One"));
  }
};

// A full read through a client that asks again `retries` times and waits
// not at all.
struct FullRead {
  FakePause pause;
  std::vector<std::string> notes;
  Recorder recorder;
  Result<ReadOutcome> outcome = Failure{"not run"};

  FullRead(const std::string& wiki, int retries, std::optional<int> maxlag = std::nullopt) {
    HttpClient client = test_client(
        {.retries = retries, .pause = pause.pause(), .notes = [this](std::string_view note) {
           notes.emplace_back(note);
         }});
    MediaWikiSettings settings{.url = wiki};
    settings.maxlag = maxlag;
    outcome = read_mediawiki(client, settings, std::nullopt, recorder.emit());
  }
};

TEST(MediaWikiTransient, AsksAgainAfterEachTransientFailure) {
  for (Fault fault : all_faults()) {
    SCOPED_TRACE(fault_name(fault));
    OnePageWiki wiki;
    wiki.api.fail(ask::parse(1), {fault_response(fault), fault_response(fault)});
    FullRead run(wiki.api.wiki(), 2);
    ASSERT_TRUE(run.outcome) << run.outcome.error();
    EXPECT_EQ(run.recorder.of_kind("page").size(), 1u);
    // A lag answer waits as it asks, and counts no try. A connection kept
    // from the listing that closes without an answer libcurl itself tries
    // once more, on a new one.
    std::vector<long> waits = {2, 4};
    if (fault == Fault::maxlag) waits = {7, 7};
    if (fault == Fault::empty_reply) waits = {2};
    EXPECT_EQ(run.pause.waits(), waits);
    EXPECT_EQ(run.notes.size(), waits.size());
  }
}

TEST(MediaWikiTransient, NotesTheWikisOwnWords) {
  OnePageWiki wiki;
  wiki.api.fail(ask::parse(1),
                {fault_response(Fault::maxlag), fault_response(Fault::database_error)});
  FullRead run(wiki.api.wiki(), 1);
  ASSERT_TRUE(run.outcome) << run.outcome.error();
  EXPECT_EQ(run.notes,
            (std::vector<std::string>{
                wiki.api.wiki() +
                    "/api.php: the wiki answered maxlag \xE2\x80\x94 Waiting for 10.64.16.8: 7 "
                    "seconds lagged.; asking again in 7 s (the wiki's replicas lag: 7 s of at "
                    "most 900 s waited)",
                wiki.api.wiki() +
                    "/api.php: the wiki answered internal_api_error_DBQueryError \xE2\x80\x94 "
                    "[a1b2c3] Caught exception of type Wikimedia\\Rdbms\\DBQueryError; asking "
                    "again in 2 s (retry 1 of 1)"}));
}

// The wiki's other errors are no transient failures: the read ends at once,
// as it always did. So does a lag that outlasts LONGEST_LAG, and the tries
// running out, with the wiki's words.
TEST(MediaWikiTransient, EndsWithTheUsualTextWhenNothingPasses) {
  OnePageWiki refusing;
  refusing.api.fail(ask::parse(1), {json_response(error_answer("readapidenied", "No."))});
  FullRead refused(refusing.api.wiki(), 8);
  ASSERT_FALSE(refused.outcome);
  EXPECT_EQ(refused.outcome.error(),
            refusing.api.wiki() +
                "/api.php: the wiki refused the request: readapidenied \xE2\x80\x94 No. This wiki "
                "lets only signed-in users read: give the run a credential with `token = "
                "\"env:NAME\"` and NAME set in the environment");
  EXPECT_TRUE(refused.notes.empty());

  OnePageWiki lagging;
  lagging.api.fail(ask::parse(1), std::vector<HttpResponse>(200, fault_response(Fault::maxlag)));
  FullRead lagged(lagging.api.wiki(), 8);
  ASSERT_FALSE(lagged.outcome);
  EXPECT_EQ(lagged.outcome.error(), lagging.api.wiki() +
                                        "/api.php: the wiki refused the request: maxlag "
                                        "\xE2\x80\x94 Waiting for 10.64.16.8: 7 seconds lagged.");
  // 128 waits of 7 s; a 129th would pass 900 s.
  EXPECT_EQ(lagged.pause.waits(), std::vector<long>(128, 7));

  OnePageWiki busy;
  busy.api.fail(ask::parse(1),
                std::vector<HttpResponse>(4, fault_response(Fault::concurrency_limit)));
  FullRead gave_up(busy.api.wiki(), 3);
  ASSERT_FALSE(gave_up.outcome);
  EXPECT_EQ(gave_up.outcome.error(),
            busy.api.wiki() +
                "/api.php: the wiki refused the request: concurrency-limit \xE2\x80\x94 Too many "
                "concurrent requests, try again later.");
  EXPECT_EQ(gave_up.pause.waits(), (std::vector<long>{2, 4, 8}));
}

// `maxlag` goes on every request; without it the addresses are as they
// always were.
TEST(MediaWikiTransient, SendsMaxlagOnEveryRequest) {
  for (std::optional<int> maxlag : {std::optional<int>(5), std::optional<int>()}) {
    OnePageWiki wiki;
    FullRead run(wiki.api.wiki(), 8, maxlag);
    ASSERT_TRUE(run.outcome) << run.outcome.error();
    std::vector<std::string> targets = wiki.api.targets();
    ASSERT_EQ(targets.size(), 3u);
    for (const std::string& target : targets) {
      if (maxlag) {
        EXPECT_TRUE(target.ends_with("&maxlag=5")) << target;
      } else {
        EXPECT_EQ(target.find("maxlag"), std::string::npos) << target;
      }
    }
  }
}

// A wiki of 100 pages that fails 3 % of its requests with a mix of transient
// failures: every run of a seeded series ends complete, with every page.
// Without asking again, few do.
TEST(MediaWikiTransient, EveryRunOfAFlakyWikiEndsComplete) {
  constexpr int SEEDS = 20;
  int complete_without_retries = 0;
  for (int retries : {DEFAULT_RETRIES, 0}) {
    for (int seed = 1; seed <= SEEDS; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", retries " + std::to_string(retries));
      GeneratedWiki wiki(100);
      std::mutex mutex;
      std::mt19937 random(static_cast<unsigned>(seed));
      wiki.set_faults([&](const RequestTarget&) -> std::optional<HttpResponse> {
        std::lock_guard<std::mutex> lock(mutex);
        if (std::uniform_int_distribution<int>(1, 100)(random) > 3) return std::nullopt;
        const std::vector<Fault>& faults = all_faults();
        std::size_t pick = std::uniform_int_distribution<std::size_t>(0, faults.size() - 1)(random);
        return fault_response(faults[pick]);
      });
      FullRead run(wiki.wiki(), retries);
      if (retries == 0) {
        if (run.outcome) ++complete_without_retries;
        continue;
      }
      ASSERT_TRUE(run.outcome) << run.outcome.error();
      EXPECT_TRUE(run.outcome->complete);
      EXPECT_EQ(run.recorder.of_kind("page").size(), 100u);
      EXPECT_EQ(run.recorder.of_kind("mark").size(), 1u);
    }
  }
  EXPECT_LT(complete_without_retries, SEEDS / 2);
}

}  // namespace
}  // namespace vornik::test
