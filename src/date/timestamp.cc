/*
 * Turns the ways wikis write times into one canonical UTC text. normalize_timestamp trims the
 * input and tries the ISO reading, then the mail-style one; both split the text into fields, read
 * clock and zone through parse_clock and parse_zone, and pass the result to format_utc, which adds
 * it up in seconds so that out-of-range fields carry. seconds_since_epoch reads the canonical text
 * back by position, and hours_before builds on that. A part that cannot be read yields an empty
 * optional, which ends that reading.
 */
#include "src/date/timestamp.h"

#include <array>

#include "base/text/ascii.h"
#include "base/text/utf8.h"
#include "src/date/civil.h"
#include "src/date/timestamp_fields.h"

namespace vornik {
namespace {

// A decimal integer: an optional sign (when allowed) and at least one digit,
// with nothing else. Nothing when it does not fit 64 bits.
std::optional<std::int64_t> read_integer(std::string_view text, bool minus_allowed) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || (minus_allowed && text[0] == '-'))) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A negative number's range reaches one further, to INT64_MIN.
  std::uint64_t most = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
  std::optional<std::uint64_t> magnitude = decimal_number(text, most);
  if (!magnitude) return std::nullopt;
  // Modular, and exact for every magnitude up to `most`.
  return negative ? static_cast<std::int64_t>(0 - *magnitude)
                  : static_cast<std::int64_t>(*magnitude);
}

// A field of fixed width at text[start..start+width): digits, or a sign and
// digits, filling the whole width. Nothing when the text is too short.
std::optional<std::int64_t> signed_field(std::string_view text, std::size_t start,
                                         std::size_t width) {
  // substr clips at the end of the text, so without this check "10:30:4" would read as 4 seconds;
  // it throws when start lies past the end.
  if (text.size() < start + width) return std::nullopt;
  return read_integer(text.substr(start, width), true);
}

std::optional<std::int64_t> unsigned_field(std::string_view text, std::size_t start,
                                           std::size_t width) {
  if (text.size() < start + width) return std::nullopt;
  // A plus is still accepted, so "+1" fills a two-character field; the minus in "2024--1-01" is
  // refused.
  return read_integer(text.substr(start, width), false);
}

// An empty value counts as out of range, so a caller may dereference the value once this returns
// true.
bool in_range(std::optional<std::int64_t> value, std::int64_t low, std::int64_t high) {
  return value && *value >= low && *value <= high;
}

struct ZoneName {
  std::string_view name;
  // Seconds to add to a local time to reach UTC: EST is five hours behind, hence 18000.
  std::int64_t correction;
};

constexpr ZoneName ZONE_NAMES[] = {
    {"UTC", 0},     {"GMT", 0},     {"EST", 18000}, {"EDT", 14400}, {"CST", 21600},
    {"CDT", 18000}, {"MST", 25200}, {"MDT", 21600}, {"PST", 28800}, {"PDT", 25200},
};

constexpr std::string_view MONTH_NAMES[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};

std::optional<std::uint32_t> month_from_name(std::string_view word) {
  for (std::uint32_t m = 0; m < 12; ++m) {
    // A prefix match, so "Nov" and "November" both give 11, while "No" is too short to match.
    if (starts_with_ignoring_ascii_case(word, MONTH_NAMES[m])) return m + 1;
  }
  return std::nullopt;
}

// A mail-style year word; two characters are a year of 1970 to 2069.
std::optional<std::int64_t> mail_year(std::string_view word) {
  if (word.size() == 2) {
    auto y = signed_field(word, 0, 2);
    if (!y) return std::nullopt;
    // 69 gives 2069 and 70 gives 1970. A sign counts as a character: "+5" gives 2005 and "-5"
    // gives 1995, while a lone "5" stays year 5.
    return *y < 70 ? 2000 + *y : 1900 + *y;
  }
  return read_integer(word, true);
}

// The fields of a time as read, before the zone is applied.
struct Reading {
  std::int64_t year;
  std::uint32_t month, day;
  ClockTime clock;
  std::int64_t correction;
};

std::string format_reading(const Reading& r) {
  return format_utc(r.year, r.month, r.day, r.clock.hour, r.clock.minute, r.clock.second,
                    r.correction);
}

// Where the zone begins in an ISO clock text: after "hh:mm" or "hh:mm:ss"
// and any fraction of a second (dropped, not rounded).
std::size_t iso_zone_start(std::string_view clock) {
  // parse_clock must have accepted the text first: it makes sure that 5 or 8 characters are there,
  // so the position returned is at most the text's length and the caller's substr cannot throw.
  std::size_t pos = (clock.size() < 6 || clock[5] != ':') ? 5 : 8;
  if (pos < clock.size() && clock[pos] == '.') {
    ++pos;
    while (pos < clock.size() && is_decimal_digit(clock[pos])) ++pos;
  }
  return pos;
}

std::optional<std::string> normalize_iso(std::string_view t) {
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto year = signed_field(t, 0, 4);
  auto month = unsigned_field(t, 5, 2);
  auto day = unsigned_field(t, 8, 2);
  // The day is held to 31 whatever the month; a shorter month is left to the carrying in
  // format_utc.
  if (!year || !in_range(month, 1, 12) || !in_range(day, 1, 31)) {
    return std::nullopt;
  }
  auto m = static_cast<unsigned>(*month);
  auto d = static_cast<unsigned>(*day);
  // Written without passing through format_utc, so 2024-02-31 stays as it is; with a clock it
  // would become 2 March.
  if (t.size() == 10) return format_fields(*year, m, d, 0, 0, 0);
  if (t[10] != 'T' && t[10] != 't' && t[10] != ' ') return std::nullopt;
  std::string_view clock_text = t.substr(11);
  auto clock = parse_clock(clock_text);
  if (!clock) return std::nullopt;
  auto correction = parse_zone(clock_text.substr(iso_zone_start(clock_text)));
  if (!correction) return std::nullopt;
  return format_reading(Reading{*year, m, d, *clock, *correction});
}

std::optional<std::string> normalize_mail(std::string_view t) {
  std::size_t comma = t.find(", ");
  // Whatever stands before the first comma and space is dropped unread, weekday or not.
  if (comma != std::string_view::npos) t = trim_white_space(t.substr(comma + 2));
  std::array<std::string_view, 5> words{};
  std::size_t count = 0;
  for_each_word(t, [&](std::string_view word) {
    // Words past the fifth are counted but not stored, which keeps the write inside the array and
    // lets trailing text be ignored.
    if (count < words.size()) words[count] = word;
    ++count;
  });
  if (count < 3) return std::nullopt;
  auto day = read_integer(words[0], false);
  auto month = month_from_name(words[1]);
  auto year = mail_year(words[2]);
  if (!in_range(day, 1, 31) || !month || !year) return std::nullopt;
  // A missing clock means midnight and a missing zone means UTC.
  auto clock = parse_clock(count > 3 ? words[3] : "00:00:00");
  auto correction = parse_zone(count > 4 ? words[4] : "Z");
  if (!clock || !correction) return std::nullopt;
  return format_reading(
      Reading{*year, *month, static_cast<std::uint32_t>(*day), *clock, *correction});
}

}  // namespace

std::optional<ClockTime> parse_clock(std::string_view clock) {
  if (clock.size() < 5 || clock[2] != ':') return std::nullopt;
  // Signs are allowed, so "-1:00" is an hour before midnight and format_utc carries it into the
  // previous day.
  auto hour = signed_field(clock, 0, 2);
  auto minute = signed_field(clock, 3, 2);
  if (!hour || !minute) return std::nullopt;
  std::int64_t second = 0;
  if (clock.size() > 5 && clock[5] == ':') {
    // A colon after the minutes commits the text to seconds: "10:30:" is refused, not read as
    // 10:30.
    auto read = signed_field(clock, 6, 2);
    if (!read) return std::nullopt;
    second = *read;
  }
  return ClockTime{*hour, *minute, second};
}

std::optional<std::int64_t> parse_zone(std::string_view zone) {
  zone = trim_white_space(zone);
  if (zone.empty() || zone == "Z" || zone == "z" || zone == "UT") return 0;
  for (const ZoneName& named : ZONE_NAMES) {
    if (zone == named.name) return named.correction;
  }
  // An unknown name is refused; taking it for UTC would give a wrong time with no sign of it.
  if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
  // East of UTC the local clock is ahead, so the offset is subtracted.
  std::int64_t sign = zone[0] == '+' ? -1 : 1;
  std::array<int, 6> digits{};
  std::size_t count = 0;
  for (char c : zone.substr(1)) {
    // Skipping separators makes "+05:30" and "+0530" the same.
    if (!is_decimal_digit(c)) continue;
    // Refuses a seventh digit before it would be written past the array.
    if (count == digits.size()) return std::nullopt;
    digits[count++] = c - '0';
  }
  // An odd count, as in "+5:30", does not tell where the hours end.
  if (count != 2 && count != 4 && count != 6) return std::nullopt;
  std::int64_t hours = digits[0] * 10 + digits[1];
  std::int64_t minutes = count >= 4 ? digits[2] * 10 + digits[3] : 0;
  // "+05:30" gives -(5 * 3600 + 30 * 60) = -19800.
  return sign * (hours * 3600 + minutes * 60);
}

std::string format_utc(std::int64_t year, std::uint32_t month, std::uint32_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second, std::int64_t correction) {
  // Widening before the multiplications keeps the sum exact for extreme years and clock values.
  // 10:30 at "+02:00" has a correction of -7200 and comes out as 08:30.
  Wide seconds = days_from_civil(year, month, day) * 86400 + Wide{hour} * 3600 + Wide{minute} * 60 +
                 second + correction;
  return format_instant(seconds);
}

std::optional<std::string> normalize_timestamp(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (auto iso = normalize_iso(t)) return iso;
  return normalize_mail(t);
}

std::optional<std::int64_t> seconds_since_epoch(std::string_view text) {
  auto n = normalize_timestamp(text);
  // Only a four-character year puts every field at its fixed position; a
  // longer year can shift digits into the field positions and still read.
  if (!n || n->size() != 20) return std::nullopt;
  // Signed, since a canonical year may be "-001".
  auto year = signed_field(*n, 0, 4);
  auto month = unsigned_field(*n, 5, 2);
  auto day = unsigned_field(*n, 8, 2);
  auto hour = signed_field(*n, 11, 2);
  auto minute = signed_field(*n, 14, 2);
  auto second = signed_field(*n, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) {
    return std::nullopt;
  }
  // The zone is already applied. A bare 2024-02-31, kept as written until now, carries to 2 March
  // here.
  Wide instant =
      days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 +
      Wide{*hour} * 3600 + Wide{*minute} * 60 + *second;
  // Fits: the year lies between -999 and 9999, so the count stays below 10^12 either way.
  return static_cast<std::int64_t>(instant);
}

std::string timestamp_of_seconds(std::int64_t seconds) { return format_instant(seconds); }

std::optional<std::string> hours_before(std::string_view text, std::uint64_t hours) {
  std::optional<std::int64_t> instant = seconds_since_epoch(text);
  if (!instant) return std::nullopt;
  // The product needs the wide type: UINT64_MAX hours times 3600 overflows 64 bits.
  return format_instant(Wide{*instant} - Wide{hours} * 3600);
}

bool has_canonical_form(std::string_view text) {
  // A `d` stands for a digit and any other character for itself.
  static constexpr std::string_view SHAPE = "dddd-dd-ddTdd:dd:ddZ";
  // Equal lengths make the indexing below valid, and a five-digit year, at 21 bytes, is refused
  // here.
  if (text.size() != SHAPE.size()) return false;
  for (std::size_t i = 0; i < SHAPE.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (SHAPE[i] == 'd' ? !digit : text[i] != SHAPE[i]) return false;
  }
  return true;
}

}  // namespace vornik
