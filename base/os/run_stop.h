// Ending a run from outside it: a signal that asks the process to end
// (SIGTERM, SIGINT, SIGHUP), or a host that closed its end of standard
// output while the run waits. Either way the run ends within about a
// second, with one line saying why, instead of going on asking a wiki for
// a host that is gone.
//
// The state is the process's own (a signal reaches the process, not an
// object): watch_for_stop_signals() installs the handlers once; the waits
// and the transfer below the readers look at it.
#ifndef VORNIK_BASE_OS_RUN_STOP_H_
#define VORNIK_BASE_OS_RUN_STOP_H_

#include <chrono>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace vornik {

// Installs handlers of SIGTERM, SIGINT and SIGHUP that note the signal,
// wake a wait and start a timer: when the run has not ended 0.9 s later
// (it was blocked where no wait or transfer sees the signal, such as a
// write to a host that stopped reading), the timer's handler (SIGALRM)
// writes "{prefix}ended by signal N (NAME)" on standard error and ends the
// process with status 1. Idempotent. Fails with the system's description
// when the handlers or the wake-up pipe cannot be set up.
Status watch_for_stop_signals(std::string_view prefix);

// Stops that timer: the run reports the stop itself.
void cancel_forced_stop();

// Whether one of those signals has come. Cheap, and safe to call from a
// transfer library's progress callback.
bool stop_signalled();

// Why the run must end now, or nothing: "ended by signal N (NAME)" once a
// signal came; the system's text for a closed pipe (as a failed write of a
// message gives it) when standard output is a pipe or socket whose reader
// has closed its end. Never blocks.
std::optional<FailureText> stop_reason();

// Sleeps until `until` (the monotonic clock), watching for a stop: returns
// stop_reason() as soon as there is one, nothing when the time came.
std::optional<FailureText> wait_unless_stopped(std::chrono::steady_clock::time_point until);

}  // namespace vornik

#endif  // VORNIK_BASE_OS_RUN_STOP_H_
