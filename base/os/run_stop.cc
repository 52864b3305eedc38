#include "base/os/run_stop.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "base/os/os_error.h"

namespace vornik {
namespace {

using Clock = std::chrono::steady_clock;

// The signal that came, 0 for none. Written by the handler only.
volatile sig_atomic_t signal_seen = 0;
// The pipe a handler writes one byte into, so that a wait's poll wakes at
// once; -1 until the handlers are installed.
int wake_read = -1;
int wake_write = -1;

// The time the run has to end by itself once a signal came; then the
// process ends from the timer's handler (forced_stop).
constexpr suseconds_t FORCED_STOP_MICROSECONDS = 900000;

// The whole line of each signal, "{prefix}ended by signal N (NAME)\n",
// made before any handler can run: a handler may not allocate.
std::string forced_lines[3];

int line_index(int signal_number) {
  switch (signal_number) {
    case SIGTERM: return 0;
    case SIGINT: return 1;
    default: return 2;
  }
}

void set_timer(suseconds_t microseconds) {
  itimerval timer{};
  timer.it_value.tv_usec = microseconds;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

void on_stop_signal(int signal_number) {
  signal_seen = signal_number;
  int saved = errno;
  if (wake_write >= 0) {
    char byte = 1;
    // Nonblocking: a full pipe already wakes every wait.
    [[maybe_unused]] ssize_t written = ::write(wake_write, &byte, 1);
  }
  // The run ends at its next wait or from the transfer's progress check;
  // where it cannot (a write of a message blocked on a host that stopped
  // reading is resumed by the C library after a partial write), the timer
  // ends it.
  set_timer(FORCED_STOP_MICROSECONDS);
  errno = saved;
}

void forced_stop(int) {
  const std::string& line = forced_lines[line_index(signal_seen)];
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "?";
  }
}

FailureText ended_by_signal(int signal_number) {
  return "ended by signal " + std::to_string(signal_number) + " (" + signal_name(signal_number) +
         ")";
}

// Standard output is watched only when it is a pipe or a socket: a file or
// a terminal has no reader that could go away.
bool output_has_reader() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0) return false;
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

bool is_closed(short revents) { return (revents & (POLLERR | POLLHUP)) != 0; }

}  // namespace

Status watch_for_stop_signals(std::string_view prefix) {
  if (wake_read >= 0) return {};
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    forced_lines[line_index(signal_number)] =
        std::string(prefix) + ended_by_signal(signal_number) + "\n";
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return Failure{describe_os_error(errno)};
  wake_read = ends[0];
  wake_write = ends[1];
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // Not restarted: a write of a message blocked on a host that stopped
  // reading, with nothing of it written yet, fails with EINTR, and the run
  // ends by itself (a write that does not block is never interrupted).
  action.sa_flags = 0;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    if (::sigaction(signal_number, &action, nullptr) != 0) {
      return Failure{describe_os_error(errno)};
    }
  }
  struct sigaction forced {};
  forced.sa_handler = forced_stop;
  sigemptyset(&forced.sa_mask);
  if (::sigaction(SIGALRM, &forced, nullptr) != 0) return Failure{describe_os_error(errno)};
  return {};
}

void cancel_forced_stop() { set_timer(0); }

bool stop_signalled() { return signal_seen != 0; }

std::optional<FailureText> stop_reason() {
  if (int seen = signal_seen; seen != 0) return ended_by_signal(seen);
  if (!output_has_reader()) return std::nullopt;
  pollfd output{STDOUT_FILENO, 0, 0};
  if (::poll(&output, 1, 0) == 1 && is_closed(output.revents)) return describe_os_error(EPIPE);
  return std::nullopt;
}

std::optional<FailureText> wait_unless_stopped(Clock::time_point until) {
  bool watch_output = output_has_reader();
  for (;;) {
    if (std::optional<FailureText> reason = stop_reason()) return reason;
    Clock::time_point now = Clock::now();
    if (now >= until) return std::nullopt;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    // A slice of at most a second, so that a handler that came before the
    // pipe existed is seen all the same.
    int slice = static_cast<int>(std::min<long long>(left.count(), 1000));
    pollfd watched[2] = {{wake_read, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
    ::poll(watched, watch_output ? 2 : 1, slice);
  }
}

}  // namespace vornik
