// Proleptic Gregorian calendar arithmetic on 128-bit counts, so that any
// 64-bit year, clock field and correction stays exact.
#ifndef VORNIK_SRC_DATE_CIVIL_H_
#define VORNIK_SRC_DATE_CIVIL_H_

#include <cstdint>
#include <string>

namespace vornik {

// GCC and Clang both provide it; -Wpedantic wants the __extension__.
__extension__ typedef __int128 Wide;

struct CivilDate {
  Wide year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

// Days from 1970-01-01 to the date; month and day may be out of range
// (month 1 to 12 is assumed by callers; day carries).
Wide days_from_civil(Wide year, unsigned month, unsigned day);

CivilDate civil_from_days(Wide days);

// Floor division and its remainder (never negative for a positive divisor).
Wide floor_div(Wide a, Wide b);
Wide floor_mod(Wide a, Wide b);

// The canonical text of a UTC instant given in seconds since 1970.
std::string format_instant(Wide seconds);

// The canonical text of fields taken as written, without carrying.
std::string format_fields(Wide year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                          unsigned second);

}  // namespace vornik

#endif  // VORNIK_SRC_DATE_CIVIL_H_
