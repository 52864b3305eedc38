/*
 * Runs a program with its output and errors on two pipes, gathers both until each is closed, then
 * waits for the child and reports how it ended. Both pipes are polled together, so that a child
 * filling one is not stuck while the other is read. The callbacks run between reads, on the
 * calling thread.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vornik::test {

ChildResult run_child(const ChildRun& run,
                      const std::function<void(const std::string&)>& on_output) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  if (run.close_stdout) {
    // Closed before the fork, so the child's standard output has no reader from its first write
    // on.
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (run.detach) {
      setsid();
      close(0);
    }
    // The child gives up its own read ends; holding one, it would never see its pipe as broken.
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    close(err_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    for (const auto& name : run.unset_env) unsetenv(name.c_str());
    for (const auto& [name, value] : run.set_env) setenv(name.c_str(), value.c_str(), 1);
    // The child must see the default SIGPIPE disposition, as the host gives it.
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    if (run.argv) {
      for (const auto& arg : *run.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execve(run.program.c_str(), argv.data(), environ);
    // Reached only when `execve` failed; `_exit` leaves the parent's buffered output and exit
    // handlers alone.
    _exit(127);
  }
  // While the parent held a write end, `read` would never report the end and the loop would not
  // finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (run.on_start) run.on_start(pid);
  ChildControl control{pid};
  ChildResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = (out_pipe[0] >= 0 ? 1 : 0) + 1;
  if (out_pipe[0] < 0) fds[0].fd = -1;
  char buffer[65536];
  while (open_count > 0) {
    // A negative descriptor is one poll passes over.
    bool holding = run.hold_stdout && fds[1].fd >= 0 && fds[0].fd >= 0;
    // 5 becomes -6, and the same step turns it back; unlike a plain minus, it works for 0 too.
    // Holding ends once the error pipe is closed.
    if (holding) fds[0].fd = -fds[0].fd - 1;
    int polled = poll(fds, 2, -1);
    if (holding) fds[0].fd = -fds[0].fd - 1;
    if (polled < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      // A failed read is treated as the end of that pipe.
      if (n <= 0) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open_count;
        continue;
      }
      (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      // Passes everything gathered so far, not just the new piece.
      if (k == 0 && on_output) on_output(result.out);
      if (k == 1 && run.on_error) {
        run.on_error(result.err, control);
        // Closes the read end while the child may still be writing.
        if (control.close_stdout && fds[0].fd >= 0) {
          close(fds[0].fd);
          fds[0].fd = -1;
          --open_count;
        }
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Empty lines are dropped, and a last line needs no newline: "a\n\nb" gives "a" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace vornik::test
