// Progress notes of a run: at a fixed interval, one line on standard error
// saying what the run has done so far (pages handed and deleted, requests
// made and asked again, the rate) and where its read stands, so that a
// host that logs standard error sees a read of hours move.
#ifndef VORNIK_SRC_PROGRESS_NOTES_H_
#define VORNIK_SRC_PROGRESS_NOTES_H_

#include <chrono>
#include <functional>
#include <string_view>

#include "base/result.h"
#include "src/http/http_client.h"
#include "src/reader/read_item.h"

namespace vornik {

// The `progress` setting: seconds between two notes; 0 for none.
inline constexpr std::chrono::seconds DEFAULT_PROGRESS_INTERVAL{300};
inline constexpr int MOST_PROGRESS_SECONDS = 86400;

// What a note says.
struct ProgressCounts {
  long handed = 0;   // docs
  long deleted = 0;  // deletes
  long requests = 0;
  long repeated = 0;  // of the requests, those that asked one again
  std::chrono::seconds elapsed{0};
  std::string_view where;  // ReadPosition::where; "" for nothing said
};

// "progress after {S} s: {N} pages handed, {D} deleted; {R} requests, {A}
// asked again; {P} pages a minute; {where}" (the last part only when the
// reader said where it stands).
FailureText progress_note(const ProgressCounts& counts);

// Counts what the run hands and notes when the interval has passed. The
// note is made before a request (HttpClient's RequestHook), so a read that
// hands nothing for long, walking a change list, is seen all the same.
class ProgressNotes {
 public:
  using Clock = std::chrono::steady_clock;
  // An interval of 0 notes nothing. `sink` is kept.
  ProgressNotes(std::chrono::seconds interval, NoteSink sink,
                std::function<Clock::time_point()> clock = &Clock::now);

  // Counts a doc or a delete (a mark counts nothing).
  void count(const ReadItem& item);
  // Notes when the interval has passed since the last note (or the start).
  void before_request(const HttpClient& client);

 private:
  std::chrono::seconds interval_;
  NoteSink sink_;
  std::function<Clock::time_point()> clock_;
  Clock::time_point started_;
  Clock::time_point next_note_at_;
  long handed_ = 0;
  long deleted_ = 0;
};

}  // namespace vornik

#endif  // VORNIK_SRC_PROGRESS_NOTES_H_
