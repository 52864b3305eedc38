// The marks of the MediaWiki reader: the wiki's clock a read takes with its
// first answer, the rule of which clock a full read's marks rest on, and
// the times a mark and a resume mark hold.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_MARK_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_MARK_H_

#include <optional>
#include <string>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/reader/wiki_clock.h"

namespace vornik {

// The run's clock a read took with its first answer: A, the wiki's
// `curtimestamp` when the machine's clock trusts it (wiki_clock.h), and the
// bound of the mark, A or else the machine's clock then. Fails when the
// answer's `curtimestamp` is not of the wiki's form (wiki_time_at).
Result<RunClock> take_wiki_clock(const WikiRequests& client, const JsonValue& answer);

// The mark a read makes from the newest change time C it found: C capped at
// the bound, as "C|A" when the wiki told its clock A (the next run's settled
// second and re-render scan rest on A, whether or not this run scanned), a
// plain C otherwise.
std::string mark_of(std::string newest, const RunClock& clock);

// Which clock a full read's marks rest on: the one its own first answer
// tells (a read that stands alone), or the one an earlier answer of the run
// told (a full read in place of an incremental one, which asked the wiki's
// clock before it decided to read every page).
struct MarkRule {
  enum class Clock { told_by_first_answer, taken_before };
  Clock clock = Clock::told_by_first_answer;
  RunClock taken{};  // the clock, for taken_before

  static MarkRule by_first_answer() { return {}; }
  static MarkRule by_clock(RunClock taken) { return {Clock::taken_before, std::move(taken)}; }
};

// The changes time C and the anchor a full read's resume marks hold: those
// of the mark it will end with (`newest_change`, the newest change before
// the listing, capped at the run's bound, and the wiki's clock, or C again
// without one), or, on a wiki whose change list is empty, the wiki's clock
// for both: every change made after the read began is at or after it.
// Nothing without either.
std::optional<MediaWikiCursor> resume_base(const std::optional<std::string>& newest_change,
                                           const RunClock& clock);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_MARK_H_
