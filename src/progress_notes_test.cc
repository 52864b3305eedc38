// The progress notes: their words, and that they come at their interval
// and only then.
#include "src/progress_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_client.h"

namespace vornik {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ProgressNotes, SayWhatWasDoneAndWhereTheReadStands) {
  // The rate counts deletes too: (1200 + 3) * 60 / 600 is 120.3, shown as 120.
  EXPECT_EQ(progress_note({1200, 3, 1250, 4, std::chrono::seconds(600),
                           "the listing at \xE2\x80\x9CMars\xE2\x80\x9D"}),
            "progress after 600 s: 1200 pages handed, 3 deleted; 1250 requests, 4 asked again; "
            "120 pages a minute; the listing at \xE2\x80\x9CMars\xE2\x80\x9D");
  // Zero elapsed seconds must give a rate of 0 rather than a division by zero, and an empty
  // position leaves no trailing "; ".
  EXPECT_EQ(progress_note({0, 0, 1, 0, std::chrono::seconds(0), ""}),
            "progress after 0 s: 0 pages handed, 0 deleted; 1 requests, 0 asked again; 0 pages a "
            "minute");
}

TEST(ProgressNotes, ComeAtTheirIntervalAndNotBefore) {
  Clock::time_point now = Clock::now();
  std::vector<std::string> notes;
  // This client sends no request, so both request counters stay 0 in the expected note.
  HttpClient client = test::test_client({});
  client.position().where = "the change list at 2024-03-05T09:30:00Z";
  // The clock captures `now` by reference, so adding to `now` moves time without waiting.
  ProgressNotes progress(
      std::chrono::seconds(300), [&](std::string_view note) { notes.emplace_back(note); },
      [&] { return now; });
  progress.count(PageItem{"1", std::nullopt, "", std::nullopt, std::nullopt});
  progress.count(DeleteItem{"2"});
  progress.count(MarkItem{"c"});
  progress.before_request(client);
  now += std::chrono::seconds(299);
  progress.before_request(client);
  EXPECT_TRUE(notes.empty());
  now += std::chrono::seconds(1);
  // At exactly 300 s the first call notes and sets the next one for 600 s, so the second call
  // stays silent.
  progress.before_request(client);
  progress.before_request(client);
  ASSERT_EQ(notes.size(), 1u);
  // Two items in 300 s make 2 * 60 / 300 = 0.4 a minute, which rounds down to 0.
  EXPECT_EQ(notes[0],
            "progress after 300 s: 1 pages handed, 1 deleted; 0 requests, 0 asked again; 0 pages a "
            "minute; the change list at 2024-03-05T09:30:00Z");
  // After a long wait, one note, and the next an interval after it.
  now += std::chrono::seconds(1000);
  // Now at 1300 s, this call makes one note and sets the next for 1600 s; the call at 1599 s adds
  // nothing.
  progress.before_request(client);
  now += std::chrono::seconds(299);
  progress.before_request(client);
  EXPECT_EQ(notes.size(), 2u);

  // Shares the `notes` vector, so a note from this one would raise the size above 2.
  ProgressNotes none(
      std::chrono::seconds(0), [&](std::string_view note) { notes.emplace_back(note); },
      [&] { return now; });
  now += std::chrono::hours(10);
  none.before_request(client);
  EXPECT_EQ(notes.size(), 2u);
}

}  // namespace
}  // namespace vornik
