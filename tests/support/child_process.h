// Runs a program as a child process for end-to-end tests: chosen argv
// (argv[0] included, or none at all), extra environment, standard output and
// standard error captured while it runs.
#ifndef VORNIK_TESTS_SUPPORT_CHILD_PROCESS_H_
#define VORNIK_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornik::test {

// What a test may do to a running child when more of its standard error
// has arrived.
struct ChildControl {
  int pid = 0;
  // Set to close the reading end of the child's standard output, as a host
  // that goes away does.
  bool close_stdout = false;
};

struct ChildRun {
  std::string program;                           // path executed
  std::optional<std::vector<std::string>> argv;  // nullopt: argc 0, no argv[0]
  std::map<std::string, std::string> set_env;    // added to this environment
  std::vector<std::string> unset_env;
  bool close_stdout = false;  // the reading end is closed before the start
  // A session of its own, without a controlling terminal, and standard input
  // closed, as a service manager starts it: a program that would ask the
  // terminal for anything fails at once instead of waiting.
  bool detach = false;
  // Standard output is not read until the child has closed standard error
  // (it ended): a host that stopped reading, whose pipe fills.
  bool hold_stdout = false;
  // Called with the child's process id once it runs.
  std::function<void(int pid)> on_start{};
  // Called (on the calling thread) with all standard error so far whenever
  // more arrives.
  std::function<void(const std::string& err, ChildControl& control)> on_error{};
};

struct ChildResult {
  int exit_status = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs to completion. `on_output`, if given, is called (on the calling thread)
// with all standard output so far whenever more arrives.
ChildResult run_child(const ChildRun& run,
                      const std::function<void(const std::string&)>& on_output = {});

// The non-empty lines of a text.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_CHILD_PROCESS_H_
