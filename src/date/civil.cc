/*
 * Converts between calendar dates and day counts, and writes instants as canonical UTC text.
 * format_instant splits seconds into whole days and a second of the day, civil_from_days turns the
 * days into a date, and format_fields writes it; days_from_civil goes the other way. Both
 * conversions count in 400-year eras starting on 1 March, and floor division keeps the position
 * within an era non-negative for earlier dates too.
 */
#include "src/date/civil.h"

namespace vornik {
namespace {

constexpr Wide DAYS_PER_ERA = 146097;  // 400 Gregorian years
constexpr Wide SECONDS_PER_DAY = 86400;
// Days from 0000-03-01 to 1970-01-01.
constexpr Wide EPOCH_SHIFT = 719468;

// Appends a non-negative value in decimal, zero-padded to width.
void append_padded(std::string& out, Wide value, std::size_t width) {
  char digits[48];  // 2^127 has 39 digits
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value > 0);
  while (count < width) digits[count++] = '0';
  while (count > 0) out += digits[--count];
}

}  // namespace

Wide floor_div(Wide a, Wide b) {
  Wide q = a / b;
  // Division truncates toward zero: -1 / 86400 is 0, and this step makes it -1, the day before the
  // epoch.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

Wide floor_mod(Wide a, Wide b) { return a - floor_div(a, b) * b; }

Wide days_from_civil(Wide year, unsigned month, unsigned day) {
  // Years start in March, so the leap day is the last day of a year.
  Wide y = month <= 2 ? year - 1 : year;
  Wide era = floor_div(y, 400);
  Wide year_of_era = y - era * 400;                        // 0 to 399
  Wide shifted_month = month > 2 ? month - 3 : month + 9;  // March is 0
  // The fraction counts the days before a month: 0 for March, 31 for April, 61 for May. The day is
  // added unchecked, so 31 February runs on into March.
  Wide day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  Wide day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * DAYS_PER_ERA + day_of_era - EPOCH_SHIFT;
}

CivilDate civil_from_days(Wide days) {
  Wide z = days + EPOCH_SHIFT;
  Wide era = floor_div(z, DAYS_PER_ERA);
  Wide day_of_era = z - era * DAYS_PER_ERA;  // 0 to 146096
  // Takes the leap days out before dividing: day 1460, the 29 February ending year 3, gives (1460
  // - 1) / 365 = 3, not 4.
  Wide year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  Wide day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  Wide shifted_month = (5 * day_of_year + 2) / 153;
  unsigned day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  unsigned month =
      static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February belong to the shifted year that began the March before.
  Wide year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

std::string format_fields(Wide year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                          unsigned second) {
  std::string text;
  text.reserve(20);
  if (year < 0) {
    text += '-';
    // The minus takes one of the four characters.
    append_padded(text, -year, 3);
  } else {
    append_padded(text, year, 4);
  }
  text += '-';
  append_padded(text, month, 2);
  text += '-';
  append_padded(text, day, 2);
  text += 'T';
  append_padded(text, hour, 2);
  text += ':';
  append_padded(text, minute, 2);
  text += ':';
  append_padded(text, second, 2);
  text += 'Z';
  return text;
}

std::string format_instant(Wide seconds) {
  Wide days = floor_div(seconds, SECONDS_PER_DAY);
  auto second_of_day = static_cast<unsigned>(floor_mod(seconds, SECONDS_PER_DAY));
  CivilDate date = civil_from_days(days);
  return format_fields(date.year, date.month, date.day, second_of_day / 3600,
                       second_of_day / 60 % 60, second_of_day % 60);
}

}  // namespace vornik
