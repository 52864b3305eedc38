#include "src/mediawiki/mediawiki_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::testing {
namespace {

using Items = std::vector<std::string>;
using Asks = std::vector<ApiAsk>;

// With a cursor, the reader first asks for the oldest change: a change list
// that starts after the cursor means a full read with a note; anything else
// the incremental read. Without the re-render scan, exactly these requests.
TEST(MediaWikiReader, ChoosesBetweenChangeListAndFullRead) {
  const std::string cursor = "2026-12-12T03:37:48Z";
  struct Case {
    const char* name;
    std::string cursor;
    std::string oldest_answer;
    bool full_read;
    std::optional<std::string> note;
  };
  auto oldest = [](const std::string& entries) {
    return "{\"batchcomplete\":true,\"query\":{\"recentchanges\":[" + entries + "]}}";
  };
  const std::vector<Case> cases = {
      {"empty change list", cursor, oldest(""), false, std::nullopt},
      {"oldest equals cursor", cursor,
       oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:48Z\"}"), false, std::nullopt},
      {"oldest before cursor", cursor,
       oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:47Z\"}"), false, std::nullopt},
      {"oldest after cursor", cursor,
       oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:49Z\"}"), true,
       "the wiki's change list goes back only to 2026-12-12T03:37:49Z, and this "
       "corpus was last read at 2026-12-12T03:37:48Z \xE2\x80\x94 every page was "
       "read instead"},
      {"empty cursor", "", oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:49Z\"}"),
       true,
       "the wiki's change list goes back only to 2026-12-12T03:37:49Z, and this "
       "corpus was last read at  \xE2\x80\x94 every page was read instead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::oldest_change(), c.oldest_answer);
    api.on(ask::listing("14"), pages_answer("[]"));
    api.on(ask::changes(cursor, "14"), changes_answer({}));
    HttpClient client = test_client();
    Recorder recorder;
    Result<ReadOutcome> outcome = read_mediawiki(
        client,
        MediaWikiSettings{.url = api.wiki(), .name_space = "14", .rerenders = Rerenders::ignore},
        c.cursor, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->complete, c.full_read);
    EXPECT_EQ(outcome->note, c.note);
    if (c.full_read) {
      EXPECT_EQ(api.asks(), (Asks{ask::oldest_change(), ask::newest_change(), ask::listing("14")}));
      EXPECT_TRUE(recorder.items.empty());
    } else {
      EXPECT_EQ(api.asks(),
                (Asks{ask::oldest_change(), ask::changes(cursor, "14"), ask::move_log(cursor)}));
      EXPECT_EQ(recorder.items, Items{"mark " + cursor});
    }
  }
}

TEST(MediaWikiReader, OldestChangeAnswerWithoutChangeListFails) {
  FakeApi api;
  api.on(ask::oldest_change().with_wiki_time(), "{\"batchcomplete\":true}");
  HttpClient client = test_client();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()},
                     std::string("2026-01-01T00:00:00Z"), recorder.emit());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), api.wiki() + "/api.php: the wiki's answer has no `query`");
  EXPECT_EQ(api.asks(), Asks{ask::oldest_change().with_wiki_time()});
  EXPECT_TRUE(recorder.items.empty());
}

}  // namespace
}  // namespace vornik::testing
