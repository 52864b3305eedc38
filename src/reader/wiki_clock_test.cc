#include "src/reader/wiki_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik {
namespace {

// 2026-12-15T12:00:00Z
const std::chrono::system_clock::time_point MACHINE{std::chrono::seconds(1797336000)};

TEST(WikiClock, IsTrustedOnlyWithinADayOfTheMachinesClock) {
  struct Case {
    std::string told;
    std::optional<std::string> trusted;
  };
  const Case cases[] = {
      {"2026-12-15T12:00:00Z", "2026-12-15T12:00:00Z"},
      {"2026-12-16T12:00:00Z", "2026-12-16T12:00:00Z"},
      {"2026-12-14T12:00:00Z", "2026-12-14T12:00:00Z"},
      {"2026-12-16T12:00:01Z", std::nullopt},
      {"2026-12-14T11:59:59Z", std::nullopt},
      // A Date header, in the machine's day.
      {"Tue, 15 Dec 2026 13:30:00 GMT", "2026-12-15T13:30:00Z"},
      {"9999-01-01T00:00:00Z", std::nullopt},
      {"10000-01-01T00:00:00Z", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trusted_wiki_clock(c.told, MACHINE), c.trusted) << c.told;
  }
}

// Without a wiki clock the machine's bounds the mark, and is never an anchor.
TEST(WikiClock, TheMachinesClockBoundsWhenTheWikiTellsNone) {
  RunClock told = run_clock("2026-12-15T11:00:00Z", MACHINE);
  EXPECT_EQ(told.wiki, "2026-12-15T11:00:00Z");
  EXPECT_EQ(told.bound, "2026-12-15T11:00:00Z");
  RunClock none = run_clock(std::nullopt, MACHINE);
  EXPECT_EQ(none.wiki, std::nullopt);
  EXPECT_EQ(none.bound, "2026-12-15T12:00:00Z");
  EXPECT_EQ(capped_at_clock("2099-01-01T00:00:00Z", none.bound), "2026-12-15T12:00:00Z");
  EXPECT_NE(describe_cursor_ahead("2099-01-01T00:00:00Z", none).find("the machine's clock"),
            std::string::npos);
}

TEST(WikiClock, BoundsCursorTimes) {
  const std::string a = "2026-12-15T12:00:00Z";
  EXPECT_EQ(capped_at_clock("9999-01-01T00:00:00Z", a), a);
  EXPECT_EQ(capped_at_clock("2026-12-15T11:59:59Z", a), "2026-12-15T11:59:59Z");

  // A host cursor a little ahead (servers' skew) is still this wiki's.
  EXPECT_FALSE(is_ahead_of_clock("2026-12-15T13:00:00Z", a));
  EXPECT_TRUE(is_ahead_of_clock("2026-12-15T13:00:01Z", a));
  EXPECT_FALSE(is_ahead_of_clock("2020-01-01T00:00:00Z", a));
  EXPECT_TRUE(is_ahead_of_clock("not a time", a));

  EXPECT_TRUE(is_settled("2026-12-15T11:00:00Z", a));
  EXPECT_FALSE(is_settled("2026-12-15T11:00:01Z", a));
  EXPECT_FALSE(is_settled(a, a));

  EXPECT_EQ(second_after("2026-12-31T23:59:59Z"), "2027-01-01T00:00:00Z");
  EXPECT_EQ(second_after("9999-12-31T23:59:59Z"), std::nullopt);
}

}  // namespace
}  // namespace vornik
