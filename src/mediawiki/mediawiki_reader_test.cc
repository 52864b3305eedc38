#include "src/mediawiki/mediawiki_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Items = std::vector<std::string>;
using Asks = std::vector<ApiAsk>;

// The wiki's clock in these tests: the test client's machine time, so it is
// trusted.
const std::string NOW = std::string(TEST_MACHINE_TIME);

std::string oldest(const std::string& entries) {
  return "{\"batchcomplete\":true,\"query\":{\"recentchanges\":[" + entries + "]}}";
}

// With a cursor, the reader first asks for the oldest change: a change list
// that starts after the cursor means a full read with a note; anything else
// the incremental read. Without the re-render scan, exactly these requests.
TEST(MediaWikiReader, ChoosesBetweenChangeListAndFullRead) {
  const std::string cursor = "2026-12-12T03:37:48Z";
  struct Case {
    const char* name;
    std::string oldest_answer;
    bool full_read;
    std::optional<std::string> note;
  };
  const std::vector<Case> cases = {
      {"empty change list", oldest(""), false, std::nullopt},
      {"oldest equals cursor", oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:48Z\"}"),
       false, std::nullopt},
      {"oldest before cursor", oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:47Z\"}"),
       false, std::nullopt},
      {"oldest after cursor", oldest("{\"type\":\"new\",\"timestamp\":\"2026-12-12T03:37:49Z\"}"),
       true,
       "the wiki's change list goes back only to 2026-12-12T03:37:49Z, and this "
       "corpus was last read at 2026-12-12T03:37:48Z \xE2\x80\x94 every page was "
       "read instead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.on(ask::oldest_change(), c.oldest_answer);
    api.on(ask::listing("14"), pages_answer("[]"));
    api.on(ask::changes(cursor, "14"), changes_answer({}));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome = read_mediawiki(
        client,
        MediaWikiSettings{.url = api.wiki(), .name_space = "14", .rerenders = Rerenders::ignore},
        cursor, recorder.emit());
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
  api.on(ask::oldest_change(), "{\"batchcomplete\":true}");
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()},
                     std::string("2026-01-01T00:00:00Z"), recorder.emit());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), api.wiki() + "/api.php: the wiki's answer has no `query`");
  EXPECT_EQ(api.asks(), Asks{ask::oldest_change()});
  EXPECT_TRUE(recorder.items.empty());
}

// A wiki of one page whose newest change is `newest`, telling `clock` (none
// when empty) with every answer that asks it.
void serve_one_page_wiki(FakeApi& api, const std::string& newest, const std::string& clock) {
  auto timed = [&](const std::string& answer) {
    return clock.empty() ? answer : with_wiki_time(answer, clock);
  };
  api.on(ask::newest_change(), timed(changes_answer({change_time("edit", newest)})));
  api.on(ask::oldest_change(), timed(changes_answer({change_time("new", "2026-12-01T00:00:00Z")})));
  api.on(ask::listing(), pages_answer("[" + page_entry(1, "One", "2026-12-01T00:00:00Z") + "]"));
  api.on(ask::parse(1), parse_answer(1, "x"));
}

// A full read's mark is the newest change C and the wiki's clock A told
// with it, "C|A", with the re-render scan or without it: the next run's
// scan starts at A, and A settles the second of C. Plain C without a clock,
// or with a clock far from the machine's; C never passes a trusted A, nor,
// without one, the machine's clock.
TEST(MediaWikiReader, AFullReadMarksTheNewestChangeAndTheWikisClock) {
  const std::string c = "2026-12-15T11:00:00Z";
  struct Case {
    const char* name;
    std::string newest;
    std::string clock;
    Rerenders rerenders;
    std::string mark;
  };
  const std::vector<Case> cases = {
      {"with the scan", c, NOW, Rerenders::read, c + "|" + NOW},
      {"without it", c, NOW, Rerenders::ignore, c + "|" + NOW},
      {"no clock told", c, "", Rerenders::read, c},
      {"a clock a day and a second ahead", c, "2026-12-16T12:00:01Z", Rerenders::read, c},
      {"a clock of the year 9999", c, "9999-01-01T00:00:00Z", Rerenders::read, c},
      {"a change of the future", "9999-01-01T00:00:00Z", NOW, Rerenders::read, NOW + "|" + NOW},
      {"a change of the future, without the scan", "9999-01-01T00:00:00Z", NOW, Rerenders::ignore,
       NOW + "|" + NOW},
      // Without a clock the reader trusts, the machine's caps C: never an
      // anchor.
      {"a change of the future, no clock", "2099-01-01T00:00:00Z", "", Rerenders::read, NOW},
      {"a change of the future, a clock a day and a second behind", "2099-01-01T00:00:00Z",
       "2026-12-14T11:59:59Z", Rerenders::ignore, NOW},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeApi api;
    serve_one_page_wiki(api, k.newest, k.clock);
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = k.rerenders},
                       std::nullopt, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_TRUE(outcome->complete);
    EXPECT_EQ(api.asks(), (Asks{ask::newest_change(), ask::listing(), ask::parse(1)}));
    EXPECT_EQ(recorder.of_kind("mark"), Items{k.mark});
  }
}

// A cursor that is not one of this wiki's times, or lies more than an hour
// ahead of the wiki's clock, reads every page with a note saying why; the
// mark is a full read's.
TEST(MediaWikiReader, ACursorNotOfThisWikiReadsInFull) {
  const std::string c = "2026-12-15T11:00:00Z";
  auto foreign = [](const std::string& quoted) {
    return "the run file's `cursor` is " + quoted +
           ", which is not one of this wiki's times (YYYY-MM-DDTHH:MM:SSZ, or two of them "
           "joined by \"|\") \xE2\x80\x94 every page was read instead";
  };
  auto ahead = [](const std::string& quoted) {
    return "the run file's `cursor` is " + quoted +
           ", more than an hour ahead of the wiki's clock (2026-12-15T12:00:00Z), so it is not "
           "a cursor of this wiki \xE2\x80\x94 every page was read instead";
  };
  struct Case {
    std::string cursor;
    std::optional<std::string> note;  // nothing: an incremental read
  };
  const std::vector<Case> cases = {
      {"", foreign("\"\"")},
      {"20261215110000", foreign("\"20261215110000\"")},
      {"2026-12-15T11:00:00+00:00", foreign("\"2026-12-15T11:00:00+00:00\"")},
      // The wiki's form, but no time of the calendar.
      {"2026-02-31T11:00:00Z", foreign("\"2026-02-31T11:00:00Z\"")},
      {c + "|", foreign("\"" + c + "|\"")},
      {"x\"y\n", foreign("\"x\\\"y\\n\"")},
      // Within an hour of the clock (servers' skew): this wiki's.
      {"2026-12-15T13:00:00Z", std::nullopt},
      {"2026-12-15T13:00:01Z", ahead("\"2026-12-15T13:00:01Z\"")},
      {c + "|2026-12-15T13:30:00Z", ahead("\"" + c + "|2026-12-15T13:30:00Z\"")},
      {"9999-01-01T00:00:00Z", ahead("\"9999-01-01T00:00:00Z\"")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cursor);
    FakeApi api;
    serve_one_page_wiki(api, c, NOW);
    api.on(ask::changes(k.cursor), changes_answer({}));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = Rerenders::ignore},
                       k.cursor, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->note, k.note);
    EXPECT_EQ(outcome->complete, k.note.has_value());
    if (!k.note) continue;
    Asks asks{ask::newest_change(), ask::listing(), ask::parse(1)};
    // A cursor of the wiki's form is judged by the clock the first request
    // told.
    if (k.note->find("ahead") != std::string::npos) asks.insert(asks.begin(), ask::oldest_change());
    EXPECT_EQ(api.asks(), asks);
    EXPECT_EQ(recorder.of_kind("mark"), Items{c + "|" + NOW});
  }
}

// Without a clock the reader trusts (none told, or one more than a day off
// the machine's), the machine's clock is the bound: a cursor more than an
// hour ahead of it reads in full with a note, and the mark of an
// incremental read is a plain time no later than it.
TEST(MediaWikiReader, WithoutATrustedClockTheMachinesBoundsTheMark) {
  const std::string future = "2099-01-01T00:00:00Z";
  auto ahead = [](const std::string& cursor) {
    return "the run file's `cursor` is \"" + cursor +
           "\", more than an hour ahead of the machine's clock (2026-12-15T12:00:00Z; the wiki "
           "told no clock within a day of it), so it is not a cursor of this wiki \xE2\x80\x94 "
           "every page was read instead";
  };
  struct Case {
    const char* name;
    std::string cursor;
    std::string clock;  // what the first answer tells; empty: nothing
    std::optional<std::string> note;
    std::string mark;
  };
  const std::vector<Case> cases = {
      {"no clock, a cursor within the hour", "2026-12-15T12:30:00Z", "", std::nullopt, NOW},
      {"no clock, a cursor of 2099", future, "", ahead(future), "2026-12-15T11:00:00Z"},
      {"a clock ahead, a cursor of its time", "2027-03-01T00:00:00Z", "2027-03-01T01:00:00Z",
       ahead("2027-03-01T00:00:00Z"), "2026-12-15T11:00:00Z"},
      {"a clock behind, an anchor of 2099", "2026-12-15T10:00:00Z|" + future,
       "2026-12-01T00:00:00Z", ahead("2026-12-15T10:00:00Z|" + future), "2026-12-15T11:00:00Z"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeApi api;
    serve_one_page_wiki(api, "2026-12-15T11:00:00Z", k.clock);
    // Every change listed from the cursor on is of the future.
    api.on(ask::changes(k.cursor), changes_answer({change("log", 0, future)}));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = Rerenders::ignore},
                       k.cursor, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->note, k.note);
    EXPECT_EQ(outcome->complete, k.note.has_value());
    EXPECT_EQ(recorder.of_kind("page").size(), k.note ? 1u : 0u);
    EXPECT_EQ(recorder.of_kind("mark"), Items{k.mark});
  }
}

// An incremental read still reads a change stamped in the future, but its
// mark stops at the wiki's clock: the next run lists that change again,
// and every change made until then with it.
TEST(MediaWikiReader, AChangeOfTheFutureIsReadButTheMarkStopsAtTheClock) {
  const std::string cursor = "2026-12-15T11:00:00Z";
  FakeApi api;
  api.on(ask::oldest_change(),
         with_wiki_time(changes_answer({change_time("new", "2026-12-01T00:00:00Z")}), NOW));
  api.on(ask::changes(cursor), changes_answer({change("edit", 7, "9999-01-01T00:00:00Z")}));
  api.on(ask::page_info(7), pages_answer("[" + page_entry(7, "Seven", cursor) + "]"));
  api.on(ask::parse(7), parse_answer(7, "x"));
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = Rerenders::ignore},
                     cursor, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(recorder.of_kind("page").size(), 1u);
  EXPECT_EQ(recorder.of_kind("mark"), Items{NOW + "|" + NOW});
}

// The second of the cursor's changes time C is read again until it has
// settled: a change stamped C may be committed (or reach the replica the API
// reads) after the last run listed that second. Once the anchor lies an hour
// after C, the change list and the move log start a second after C.
TEST(MediaWikiReader, TheBoundarySecondIsReadAgainUntilItSettles) {
  const std::string c = "2026-12-15T10:00:00Z";
  const std::string after_c = "2026-12-15T10:00:01Z";
  struct Case {
    const char* name;
    std::string cursor;
    std::string start;
    bool late_commit_read;
  };
  const std::vector<Case> cases = {
      {"anchor an hour after", c + "|2026-12-15T11:00:00Z", after_c, false},
      {"anchor an hour and a half after", c + "|2026-12-15T11:30:00Z", after_c, false},
      {"anchor a second short of the hour", c + "|2026-12-15T10:59:59Z", c, true},
      {"anchor at C", c + "|" + c, c, true},
      {"plain cursor", c, c, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeApi api;
    api.on(ask::oldest_change(),
           with_wiki_time(changes_answer({change_time("new", "2026-12-01T00:00:00Z")}), NOW));
    // Page 7 was changed at second C, committed after the last run had read
    // that second: listed from C only.
    api.on(ask::changes(c), changes_answer({change("edit", 7, c)}));
    api.on(ask::changes(after_c), changes_answer({}));
    api.on(ask::page_info(7), pages_answer("[" + page_entry(7, "Seven", c) + "]"));
    api.on(ask::parse(7), parse_answer(7, "x"));
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki(), .rerenders = Rerenders::ignore},
                       k.cursor, recorder.emit());
    ASSERT_TRUE(outcome) << outcome.error();
    Asks asks{ask::oldest_change(), ask::changes(k.start)};
    if (k.late_commit_read) asks.insert(asks.end(), {ask::page_info(7), ask::parse(7)});
    asks.push_back(ask::move_log(k.start));
    EXPECT_EQ(api.asks(), asks);
    EXPECT_EQ(recorder.of_kind("page").size(), k.late_commit_read ? 1u : 0u);
    // The mark never goes back before C.
    EXPECT_EQ(recorder.of_kind("mark"), Items{c + "|" + NOW});
  }
}

}  // namespace
}  // namespace vornik::test
