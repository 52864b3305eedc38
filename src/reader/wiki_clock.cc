/*
 * Decides which time bounds a run's mark and whether a cursor can be used against it. A wiki's
 * time passes through trusted_wiki_clock, then run_clock, which falls back to the machine's time;
 * the resulting bound serves the comparisons and the note. Differences are taken in whole seconds
 * since the epoch, while capping compares the text itself.
 */
#include "src/reader/wiki_clock.h"

#include "base/text/printable.h"
#include "src/date/timestamp.h"

namespace vornik {
namespace {

std::int64_t seconds_of(std::chrono::seconds span) { return span.count(); }

}  // namespace

std::optional<std::string> trusted_wiki_clock(std::string_view told,
                                              std::chrono::system_clock::time_point machine_now) {
  std::optional<std::int64_t> wiki = seconds_since_epoch(told);
  if (!wiki) return std::nullopt;
  std::int64_t machine =
      std::chrono::duration_cast<std::chrono::seconds>(machine_now.time_since_epoch()).count();
  // The distance counts in both directions; a clock exactly 24 hours off still passes.
  std::int64_t apart = *wiki > machine ? *wiki - machine : machine - *wiki;
  if (apart > seconds_of(WIKI_CLOCK_TRUST)) return std::nullopt;
  return timestamp_of_seconds(*wiki);
}

RunClock run_clock(std::optional<std::string> wiki_clock,
                   std::chrono::system_clock::time_point machine_now) {
  if (wiki_clock) return RunClock{wiki_clock, *wiki_clock};
  std::int64_t machine =
      std::chrono::duration_cast<std::chrono::seconds>(machine_now.time_since_epoch()).count();
  // `wiki` stays empty, so that describe_cursor_ahead can tell which clock the bound came from.
  return RunClock{std::nullopt, timestamp_of_seconds(machine)};
}

std::string capped_at_clock(std::string time, std::string_view bound) {
  // Comparing bytes gives time order only when both are canonical timestamps.
  if (time > bound) return std::string(bound);
  return time;
}

bool is_ahead_of_clock(std::string_view time, std::string_view clock) {
  std::optional<std::int64_t> at = seconds_since_epoch(time);
  std::optional<std::int64_t> now = seconds_since_epoch(clock);
  if (!at || !now) return true;
  // Exactly 3600 s ahead is still accepted; 3601 s is not.
  return *at - *now > seconds_of(CURSOR_LEAD);
}

bool is_settled(std::string_view earlier, std::string_view later) {
  std::optional<std::int64_t> from = seconds_since_epoch(earlier);
  std::optional<std::int64_t> to = seconds_since_epoch(later);
  // A time that cannot be read counts as not settled; exactly one hour apart is settled.
  return from && to && *to - *from >= seconds_of(SETTLING_TIME);
}

std::optional<std::string> second_after(std::string_view time) {
  std::optional<std::int64_t> at = seconds_since_epoch(time);
  if (!at) return std::nullopt;
  std::string next = timestamp_of_seconds(*at + 1);
  // One second after 9999-12-31T23:59:59Z falls in year 10000, whose five digits would sort before
  // earlier times.
  if (!has_canonical_form(next)) return std::nullopt;
  return next;
}

FailureText describe_cursor_ahead(std::string_view cursor, const RunClock& clock) {
  if (!clock.wiki) {
    return "the run file's `cursor` is " + quote_for_print(cursor) +
           ", more than an hour ahead of the machine's clock (" + clock.bound +
           "; the wiki told no clock within a day of it), so it is not a cursor of this wiki "
           "\xE2\x80\x94 every page was read instead";
  }
  return "the run file's `cursor` is " + quote_for_print(cursor) +
         ", more than an hour ahead of the wiki's clock (" + clock.bound +
         "), so it is not a cursor of this wiki \xE2\x80\x94 every page was read instead";
}

}  // namespace vornik
