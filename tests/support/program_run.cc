/*
 * Starts the built program through run_child and lets other threads wait for its output. The
 * callback from follow() stores the text and wakes the waiters, which count its lines again under
 * the same mutex.
 */
#include "tests/support/program_run.h"

#include <chrono>
#include <utility>

namespace vornik::test {

std::string program_path() { return VORNIK_PROGRAM_PATH; }

ChildResult run_program(const std::vector<std::string>& args, ChildRun options,
                        const std::function<void(const std::string&)>& on_output) {
  options.program = program_path();
  std::vector<std::string> argv = {"vornik"};
  argv.insert(argv.end(), args.begin(), args.end());
  options.argv = std::move(argv);
  return run_child(options, on_output);
}

std::function<void(const std::string&)> OutputMonitor::follow() {
  return [this](const std::string& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaced rather than appended, since each call brings all the output so far.
    text_ = out;
    arrived_.notify_all();
  };
}

std::size_t OutputMonitor::lines_once_there(std::size_t count,
                                            const std::function<bool(const std::string&)>& counts) {
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return counted(counts) >= count; });
  // Counted again because the wait may have timed out, or more lines than asked for may have
  // arrived.
  return counted(counts);
}

// Reads text_ without locking, so the caller must hold mutex_.
std::size_t OutputMonitor::counted(const std::function<bool(const std::string&)>& counts) const {
  std::size_t found = 0;
  for (const std::string& line : lines_of(text_)) {
    if (!counts || counts(line)) ++found;
  }
  return found;
}

}  // namespace vornik::test
