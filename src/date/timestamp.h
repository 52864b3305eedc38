// Wiki times to the canonical UTC timestamp "YYYY-MM-DDThh:mm:ssZ".
//
// The year is zero-padded to four characters (a leading "-" counts toward
// them: year -1 is "-001"); larger years take the digits they need. For
// years 0000 to 9999 canonical timestamps sort in time order as plain text.
//
// Everything here is a pure function on UTF-8 text. Text that cannot be
// read gives no result; nothing else can fail, for any input. Arithmetic is
// wide enough that even absurd years (any 64-bit value) neither overflow nor
// hang.
#ifndef VORNIK_SRC_DATE_TIMESTAMP_H_
#define VORNIK_SRC_DATE_TIMESTAMP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornik {

// Reads an ISO 8601 time ("2024-01-15", "2024-01-15T10:30:00.123+02:00",
// "2024-01-15 10:30 UTC") or a mail-style one ("Tue, 15 Nov 1994 08:12:31
// GMT", "1 jan 2024") and returns it in UTC. Out-of-range clock fields and
// days carry over ("2024-02-31T00:00:00Z" is 2 March), except that a bare
// date is written as read.
std::optional<std::string> normalize_timestamp(std::string_view text);

// normalize_timestamp of text, moved back by whole hours. Nothing when the
// text does not normalise or its year does not have four characters.
std::optional<std::string> hours_before(std::string_view text, std::uint64_t hours);

// Whether text has exactly the canonical form of a four-digit year,
// "YYYY-MM-DDThh:mm:ssZ": 20 bytes, digits where digits belong. The calendar
// is not checked ("2024-13-45T99:99:99Z" has the form); such a text sorts
// with the others as a time would.
bool has_canonical_form(std::string_view text);

// Seconds since 1970-01-01T00:00:00Z of normalize_timestamp(text); nothing
// when the text does not normalise or its year does not have four
// characters.
std::optional<std::int64_t> seconds_since_epoch(std::string_view text);

// The canonical timestamp of an instant given in seconds since 1970.
std::string timestamp_of_seconds(std::int64_t seconds);

}  // namespace vornik

#endif  // VORNIK_SRC_DATE_TIMESTAMP_H_
