// The built vornik program as a child process, for end-to-end tests: a run
// with the usual argv[0], and a monitor of its standard output that a fake
// server's handler can wait on while the program runs.
#ifndef VORNIK_TESTS_SUPPORT_PROGRAM_RUN_H_
#define VORNIK_TESTS_SUPPORT_PROGRAM_RUN_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vornik::test {

// The path of the program this build made.
std::string program_path();

// Runs the program with argv[0] "vornik" and then `args`; the rest of
// `options` (environment, a closed standard output) as given, its program and
// argv replaced. `on_output` as for run_child.
ChildResult run_program(const std::vector<std::string>& args, ChildRun options = {},
                        const std::function<void(const std::string&)>& on_output = {});

// A running program's standard output as far as it has arrived, shared
// between the thread that runs the program (through follow()) and a fake
// server's handler threads (through lines_once_there()). It must outlive the
// run and every handler that waits on it.
class OutputMonitor {
 public:
  // For run_child's or run_program's `on_output`; borrows the monitor.
  std::function<void(const std::string&)> follow();

  // Waits until `count` lines for which `counts` holds (every line when it
  // is empty) have arrived, and gives the number there is then. The wait
  // only ends early, after 20 s, when the program holds its output back,
  // which is the fault these tests look for.
  std::size_t lines_once_there(std::size_t count,
                               const std::function<bool(const std::string&)>& counts = {});

 private:
  std::size_t counted(const std::function<bool(const std::string&)>& counts) const;

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string text_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_PROGRAM_RUN_H_
