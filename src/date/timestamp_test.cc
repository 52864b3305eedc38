/*
 * Checks the timestamp functions against tables of inputs and expected results, where an empty
 * optional marks input that must be refused. The normalisation and HoursBefore tests compare whole
 * texts through show, so a failure prints readable times on both sides. ParseZone and ParseClock
 * test the field readers directly, and FormatUtc passes fields straight to the arithmetic,
 * including values the text readers would refuse. The rows are independent of each other and share
 * no state.
 */
#include "src/date/timestamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "src/date/timestamp_fields.h"

namespace vornik {
namespace {

struct Case {
  std::string input;
  std::optional<std::string> expected;
};

// The placeholder cannot equal a timestamp, so a refusal and a result differ as text too.
std::string show(const std::optional<std::string>& text) { return text ? *text : "(no result)"; }

TEST(NormalizeTimestamp, IsoForms) {
  const Case cases[] = {
      {"2024-01-15T10:30:00.000Z", "2024-01-15T10:30:00Z"},
      {"2024-01-15T10:30:00.123456+02:00", "2024-01-15T08:30:00Z"},
      {"2024-01-15T10:30:00.999999Z", "2024-01-15T10:30:00Z"},
      {"2024-01-15 10:30:00 UTC", "2024-01-15T10:30:00Z"},
      {"2024-01-15t10:30z", "2024-01-15T10:30:00Z"},
      {"2024-01-15T10:30", "2024-01-15T10:30:00Z"},
      {"2024-01-15T10:30:00-0530", "2024-01-15T16:00:00Z"},
      {"2024-01-15T10:30:00+05:30:59", "2024-01-15T05:00:00Z"},
      {"2024-01-15T10:30:00+05", "2024-01-15T05:30:00Z"},
      {"2024-01-15T23:30:00-01:00", "2024-01-16T00:30:00Z"},
      {"2024-01-15T10:30:00 PDT ", "2024-01-15T17:30:00Z"},
      {"  2024-01-15\u00a0", "2024-01-15T00:00:00Z"},
      {"2024-01-15", "2024-01-15T00:00:00Z"},
      {"2024-02-31", "2024-02-31T00:00:00Z"},
      {"+024-01-05", "0024-01-05T00:00:00Z"},
      {"-001-01-05", "-001-01-05T00:00:00Z"},
      {"2024-02-31T00:00:00Z", "2024-03-02T00:00:00Z"},
      {"2024-02-30T00:00:00Z", "2024-03-01T00:00:00Z"},
      {"2023-02-29T00:00:00Z", "2023-03-01T00:00:00Z"},
      {"2024-04-31T00:00:00Z", "2024-05-01T00:00:00Z"},
      {"2023-12-31T24:00:00Z", "2024-01-01T00:00:00Z"},
      {"2023-12-31T23:59:60Z", "2024-01-01T00:00:00Z"},
      {"2024-01-01T-1:00:00Z", "2023-12-31T23:00:00Z"},
      {"2024-01-01T99:99:99Z", "2024-01-05T04:40:39Z"},
      {"0099-03-01T00:00:00Z", "0099-03-01T00:00:00Z"},
      {"0000-03-01T00:00:00+01:00", "0000-02-29T23:00:00Z"},  // a leap year
      {"0000-01-01T00:00:00+01:00", "-001-12-31T23:00:00Z"},
      {"1969-12-31T23:59:59Z", "1969-12-31T23:59:59Z"},
      {"-001-02-29", "-001-02-29T00:00:00Z"},
      {"-001-02-29T00:00:00Z", "-001-03-01T00:00:00Z"},
      {"9999-12-31T23:00:00-01:00", "10000-01-01T00:00:00Z"},
      {"2024-01-15T10:30:00+5:30", std::nullopt},
      {"2024-01-15T", std::nullopt},
      {"2024-01-15T10", std::nullopt},
      {"2024-01-15X10:30", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-01", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"2024--1-01", std::nullopt},
      {"2024-01-15T10:30:00 utc", std::nullopt},
      {"2024-01-15T10:30:00 EST5", std::nullopt},
      {"2024-01-15T1\u00e9:30", std::nullopt},
      {"2024-01-15T10:30:\u00e9", std::nullopt},
      {"20\u00e9-01-15", std::nullopt},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining rows run after a failure, and the input printed with it tells
    // which row failed.
    EXPECT_EQ(show(normalize_timestamp(c.input)), show(c.expected)) << c.input;
  }
}

TEST(NormalizeTimestamp, MailForms) {
  const Case cases[] = {
      {"Tue, 15 Nov 1994 08:12:31 GMT", "1994-11-15T08:12:31Z"},
      {"15 November 94 08:12:31 EST", "1994-11-15T13:12:31Z"},
      {"1 jan 2024", "2024-01-01T00:00:00Z"},
      {"+1 JAN 2024 10:00 +0100 extra words", "2024-01-01T09:00:00Z"},
      {"5 May 69", "2069-05-05T00:00:00Z"},
      {"5 May 70 10:00", "1970-05-05T10:00:00Z"},
      {"5 May +5", "2005-05-05T00:00:00Z"},
      {"5 May -5", "1995-05-05T00:00:00Z"},
      {"5 May 5", "0005-05-05T00:00:00Z"},
      {"5 May -12345", "-12345-05-05T00:00:00Z"},
      {"5 May 123456", "123456-05-05T00:00:00Z"},
      {"31 Apr 2024", "2024-05-01T00:00:00Z"},
      {"x,  15 Nov 1994", "1994-11-15T00:00:00Z"},
      {"15\u3000Nov\u20031994", "1994-11-15T00:00:00Z"},
      {"Sun Nov  6 08:49:37 1994", std::nullopt},
      {"15-Nov-1994", std::nullopt},
      {"15 No 1994", std::nullopt},
      {"15 Nov", std::nullopt},
      {"0 Nov 1994", std::nullopt},
      {"32 Nov 1994", std::nullopt},
      {"- Nov 1994", std::nullopt},
      {"15 Nov +", std::nullopt},
      {"15 Nov 99999999999999999999", std::nullopt},
      {"15 Nov 1994 8:12", std::nullopt},
      {"15 Nov 1994 08:12 gmt", std::nullopt},
      {"", std::nullopt},
      {" \t\u2028", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(normalize_timestamp(c.input)), show(c.expected)) << c.input;
  }
}

TEST(NormalizeTimestamp, AbsurdYearsNeitherOverflowNorFail) {
  // The year is INT64_MAX, and its count of seconds, near 3 * 10^26, fits only the 128-bit type.
  EXPECT_EQ(show(normalize_timestamp("31 Dec 9223372036854775807 23:59:59")),
            "9223372036854775807-12-31T23:59:59Z");
  // The lowest 64-bit year has a magnitude one above INT64_MAX, which read_integer allows only
  // after a minus.
  EXPECT_EQ(show(normalize_timestamp("1 Jan -9223372036854775808")),
            "-9223372036854775808-01-01T00:00:00Z");
  // Hour 24 carries into a year that std::int64_t can no longer hold; the date's own year field is
  // wide enough.
  EXPECT_EQ(show(normalize_timestamp("31 Dec 9223372036854775807 24:00")),
            "9223372036854775808-01-01T00:00:00Z");
}

TEST(HoursBefore, MovesBackByWholeHours) {
  struct HoursCase {
    std::string input;
    std::uint64_t hours;
    std::optional<std::string> expected;
  };
  // The row with year 1994999494 guards the length check in seconds_since_epoch. Its canonical
  // text, cut at the fixed positions, would read as year 1994, month 99, day 94 and 11:16:08. Year
  // 10000 is refused for the same length reason, while "-001" has four characters and is moved
  // back into year -2.
  const HoursCase cases[] = {
      {"2024-03-01T10:00:00Z", 24, "2024-02-29T10:00:00Z"},
      {"2023-03-01T10:00:00Z", 24, "2023-02-28T10:00:00Z"},
      {"9999-12-31T23:00:00Z", 24, "9999-12-30T23:00:00Z"},
      {"0000-01-01T05:00:00Z", 6, "-001-12-31T23:00:00Z"},
      {"Tue, 15 Nov 1994 08:12:31 GMT", 0, "1994-11-15T08:12:31Z"},
      {"1970-01-01T00:00:00Z", UINT64_MAX, "-2104394577311910-06-14T09:00:00Z"},
      {"not a time", 24, std::nullopt},
      {"10000-01-01T00:00:00Z", 24, std::nullopt},
      {"1 Jan 10000", 24, std::nullopt},
      {"16 Nov 1994999494 08:12:31", 24, std::nullopt},  // fields would read
      {"-001-01-01", 24, "-002-12-31T00:00:00Z"},
  };
  for (const HoursCase& c : cases) {
    EXPECT_EQ(show(hours_before(c.input, c.hours)), show(c.expected)) << c.input;
  }
}

TEST(ParseZone, NamesAndOffsets) {
  struct ZoneCase {
    std::string zone;
    std::optional<std::int64_t> seconds;
  };
  // Offsets are not range-checked: "+99:99" gives -(99 * 3600 + 99 * 60) = -362340. "-01:00:30"
  // has six digits, of which the last two are dropped. Names match in upper case only, apart from
  // the single "z", and digits without a sign are refused.
  const ZoneCase cases[] = {
      {"", 0},
      {" Z ", 0},
      {"z", 0},
      {"UT", 0},
      {"UTC", 0},
      {"GMT", 0},
      {"EST", 18000},
      {"EDT", 14400},
      {"CST", 21600},
      {"CDT", 18000},
      {"MST", 25200},
      {"MDT", 21600},
      {"PST", 28800},
      {"PDT", 25200},
      {"+02", -7200},
      {"-0530", 19800},
      {"+05:30", -19800},
      {"+99:99", -362340},
      {"-01:00:30", 3600},
      {"+1", std::nullopt},
      {"+123", std::nullopt},
      {"+1234567", std::nullopt},
      {"est", std::nullopt},
      {"Utc", std::nullopt},
      {"CET", std::nullopt},
      {"0100", std::nullopt},
      {"+", std::nullopt},
  };
  for (const ZoneCase& c : cases) {
    // Compares the optionals themselves, so a zone read as 0 seconds is told apart from a refused
    // one.
    EXPECT_EQ(parse_zone(c.zone), c.seconds) << c.zone;
  }
}

TEST(ParseClock, ReadsTwoOrThreeFields) {
  struct ClockCase {
    std::string clock;
    // An empty hour marks the whole row as refused; the loop looks at no other field to decide
    // that.
    std::optional<std::int64_t> hour, minute, second;
  };
  // "+1:-5:+9" shows a sign taking the place of a digit, and "99:99:99" that ranges are left to
  // the caller. Text after the last field is ignored, but a colon after the minutes demands two
  // more characters.
  const ClockCase cases[] = {
      {"10:30", 10, 30, 0},
      {"10:30:45", 10, 30, 45},
      {"10:30:45.5+01:00", 10, 30, 45},
      {"10:30Z", 10, 30, 0},
      {"+1:-5:+9", 1, -5, 9},
      {"99:99:99", 99, 99, 99},
      {"10:30:", std::nullopt, std::nullopt, std::nullopt},
      {"10:30:4", std::nullopt, std::nullopt, std::nullopt},
      {"10:3", std::nullopt, std::nullopt, std::nullopt},
      {"1:30:00", std::nullopt, std::nullopt, std::nullopt},
      {"--:30", std::nullopt, std::nullopt, std::nullopt},
      {"\u00e9:30", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const ClockCase& c : cases) {
    auto clock = parse_clock(c.clock);
    // ASSERT ends the test on a mismatch, before an empty optional could be dereferenced below.
    ASSERT_EQ(clock.has_value(), c.hour.has_value()) << c.clock;
    // Refused as expected, so there are no fields to compare.
    if (!clock) continue;
    EXPECT_EQ(clock->hour, *c.hour) << c.clock;
    EXPECT_EQ(clock->minute, *c.minute) << c.clock;
    EXPECT_EQ(clock->second, *c.second) << c.clock;
  }
}

TEST(FormatUtc, CarriesEveryField) {
  EXPECT_EQ(format_utc(2009, 2, 13, 23, 31, 30, 0), "2009-02-13T23:31:30Z");
  // One second of correction carries through every field up to the year.
  EXPECT_EQ(format_utc(2024, 12, 31, 23, 59, 59, 1), "2025-01-01T00:00:00Z");
  // One second before the epoch must land on the previous day, which needs floor division, not
  // truncation.
  EXPECT_EQ(format_utc(1970, 1, 1, 0, 0, 0, -1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_utc(-1, 1, 1, 0, 0, 0, 0), "-001-01-01T00:00:00Z");
  // Year -400 is divisible by 400 and so a leap year: a second before 1 March is on 29 February.
  EXPECT_EQ(format_utc(-400, 3, 1, 0, 0, -1, 0), "-400-02-29T23:59:59Z");
  // Month 13 lies ten months after March, 306 days into the shifted year, which is 1 January of
  // the next year.
  EXPECT_EQ(format_utc(2024, 13, 1, 0, 0, 0, 0), "2025-01-01T00:00:00Z");
  EXPECT_EQ(format_utc(12024, 1, 1, 0, 0, 0, 0), "12024-01-01T00:00:00Z");
}

}  // namespace
}  // namespace vornik
