/*
 * Turns the wiki's clock and the newest change time into the times a later run goes on from. The
 * RunClock made from the first answer feeds both kinds of mark: its bound caps the change time,
 * and its wiki time, when present, becomes the second part.
 */
#include "src/mediawiki/mediawiki_mark.h"

#include <chrono>
#include <utility>

#include "src/mediawiki/mediawiki_answer.h"

namespace vornik {

Result<RunClock> take_wiki_clock(const WikiRequests& client, const JsonValue& answer) {
  std::chrono::system_clock::time_point now = client.machine_time();
  TRY_ASSIGN(std::optional<std::string> told, wiki_time_at(answer, "curtimestamp"));
  std::optional<std::string> trusted;
  if (told) trusted = trusted_wiki_clock(*told, now);
  return run_clock(std::move(trusted), now);
}

std::string mark_of(std::string newest, const RunClock& clock) {
  std::string changes = capped_at_clock(std::move(newest), clock.bound);
  if (!clock.wiki) return changes;
  return two_part_cursor(changes, *clock.wiki);
}

std::optional<MediaWikiCursor> resume_base(const std::optional<std::string>& newest_change,
                                           const RunClock& clock) {
  if (newest_change) {
    std::string changes = capped_at_clock(*newest_change, clock.bound);
    // Taken before the next line moves `changes` away, since without a wiki clock the anchor is a
    // copy of it.
    std::string anchor = clock.wiki.value_or(changes);
    return MediaWikiCursor{std::move(changes), std::move(anchor)};
  }
  if (clock.wiki) return MediaWikiCursor{*clock.wiki, *clock.wiki};
  return std::nullopt;
}

}  // namespace vornik
