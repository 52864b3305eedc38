// The fields normalize_timestamp reads a time from, and the canonical form
// it writes: module-internal steps, declared apart for the module's tests.
// Pure functions on UTF-8 text; text that cannot be read gives no result,
// nothing else fails.
#ifndef VORNIK_SRC_DATE_TIMESTAMP_FIELDS_H_
#define VORNIK_SRC_DATE_TIMESTAMP_FIELDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornik {

struct ClockTime {
  std::int64_t hour, minute, second;
};

// "hh:mm" or "hh:mm:ss", each field two digits or a sign and one digit, not
// range-checked; bytes after the last field are ignored.
std::optional<ClockTime> parse_clock(std::string_view clock);

// The seconds to add to a local clock reading in the zone to get UTC: "Z",
// "UT", "UTC", "GMT", the US zone names (upper case), or "+hh", "+hhmm",
// "+hh:mm" (and with seconds, which are ignored); empty means UTC.
std::optional<std::int64_t> parse_zone(std::string_view zone);

// The canonical timestamp of the given fields, read in a zone whose
// correction (in seconds) is added; any field may be out of range and
// carries into the next.
std::string format_utc(std::int64_t year, std::uint32_t month, std::uint32_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second, std::int64_t correction);

}  // namespace vornik

#endif  // VORNIK_SRC_DATE_TIMESTAMP_FIELDS_H_
