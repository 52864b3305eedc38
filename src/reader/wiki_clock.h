// The wiki's clock, A: the time a wiki tells in a run's first answer
// (MediaWiki's `curtimestamp`, Confluence's Date header). It bounds every
// time that can become the run's cursor: a change stamped in the future (a
// clock fault, a bad import) is still read, but the mark never passes A, so
// that no later run's list starts beyond changes still to come. A wiki clock
// far off the machine's own, or none, is not trusted: the machine's clock
// when the wiki answered bounds the mark in its place. A bound too early only
// makes the next run read some pages again; one too late hides every change
// until it. The machine's clock never becomes an anchor, though: what an
// anchor decides (a settled second, the pages re-rendered since) rests on
// the wiki's own clock.
//
// Pure functions on canonical timestamps (YYYY-MM-DDTHH:MM:SSZ, four-digit
// year), which sort in time order as bytes; none fails.
#ifndef VORNIK_SRC_READER_WIKI_CLOCK_H_
#define VORNIK_SRC_READER_WIKI_CLOCK_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornik {

// How far the wiki's clock may be from the machine's and still be trusted.
inline constexpr std::chrono::hours WIKI_CLOCK_TRUST{24};
// How far a host's cursor may lie ahead of the wiki's clock (a few seconds of
// skew between a wiki's servers) and still be taken for this wiki's.
inline constexpr std::chrono::hours CURSOR_LEAD{1};
// How long after a second its changes are surely committed and replicated:
// a cursor whose anchor lies this long after its changes time has read that
// second whole.
inline constexpr std::chrono::hours SETTLING_TIME{1};

// A: `told` normalised (any form normalize_timestamp reads), when it has a
// four-digit year and lies within WIKI_CLOCK_TRUST of `machine_now`; nothing
// otherwise.
std::optional<std::string> trusted_wiki_clock(std::string_view told,
                                              std::chrono::system_clock::time_point machine_now);

// What bounds a run's mark, taken with its first answer.
struct RunClock {
  std::optional<std::string> wiki;  // A, when the wiki told one it trusts
  std::string bound;                // A, else the machine's clock
};

// The run's clock from the wiki's trusted clock (trusted_wiki_clock), if
// any, and the machine's time when the wiki answered.
RunClock run_clock(std::optional<std::string> wiki_clock,
                   std::chrono::system_clock::time_point machine_now);

// The earlier of `time` and `bound`.
std::string capped_at_clock(std::string time, std::string_view bound);

// Whether `time` lies more than CURSOR_LEAD after `clock`. A time that is not
// canonical counts as ahead.
bool is_ahead_of_clock(std::string_view time, std::string_view clock);

// Whether `later` lies at least SETTLING_TIME after `earlier`.
bool is_settled(std::string_view earlier, std::string_view later);

// The second after `time`; nothing when that has no four-digit year.
std::optional<std::string> second_after(std::string_view time);

// The note of a run that read every page because the run file's `cursor`
// lies more than CURSOR_LEAD ahead of `clock.bound`: the wiki's clock, or
// the machine's when the wiki told none it trusts.
FailureText describe_cursor_ahead(std::string_view cursor, const RunClock& clock);

}  // namespace vornik

#endif  // VORNIK_SRC_READER_WIKI_CLOCK_H_
