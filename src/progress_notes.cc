/*
 * Tallies what a run hands over and, ahead of a request, compares the clock with the time the next
 * note is due. When that time has come, the tallies, the client's own request counters and its
 * read position become one line for the sink.
 */
#include "src/progress_notes.h"

#include <string>
#include <utility>

namespace vornik {

FailureText progress_note(const ProgressCounts& counts) {
  long seconds = counts.elapsed.count();
  // Whole-number division rounds down, and multiplying first keeps the precision: 1203 pages in
  // 600 s give 72180 / 600 = 120. Under one second the rate is 0, which avoids dividing by zero.
  long rate = seconds > 0 ? (counts.handed + counts.deleted) * 60 / seconds : 0;
  std::string text =
      "progress after " + std::to_string(seconds) + " s: " + std::to_string(counts.handed) +
      " pages handed, " + std::to_string(counts.deleted) + " deleted; " +
      std::to_string(counts.requests) + " requests, " + std::to_string(counts.repeated) +
      " asked again; " + std::to_string(rate) + " pages a minute";
  if (!counts.where.empty()) text += "; " + std::string(counts.where);
  return text;
}

// The start is read through the member clock_, since the parameter has been moved from; clock_
// must therefore stay declared before started_, and started_ before next_note_at_.
ProgressNotes::ProgressNotes(std::chrono::seconds interval, NoteSink sink,
                             std::function<Clock::time_point()> clock)
    : interval_(interval),
      sink_(std::move(sink)),
      clock_(std::move(clock)),
      started_(clock_()),
      next_note_at_(started_ + interval) {}

void ProgressNotes::count(const ReadItem& item) {
  if (std::holds_alternative<PageItem>(item)) ++handed_;
  if (std::holds_alternative<DeleteItem>(item)) ++deleted_;
}

void ProgressNotes::before_request(const HttpClient& client) {
  if (interval_.count() == 0 || !sink_) return;
  Clock::time_point now = clock_();
  if (now < next_note_at_) return;
  // The next note an interval after this one: a long wait is not made up
  // for by a burst of notes.
  next_note_at_ = now + interval_;
  sink_(progress_note({handed_, deleted_, client.requests_made(), client.requests_repeated(),
                       std::chrono::duration_cast<std::chrono::seconds>(now - started_),
                       client.position().where}));
}

}  // namespace vornik
