/*
 * Starts a tinyproxy process for the lifetime of one object. The constructor finds the program,
 * makes a temporary directory, writes the config there, spawns the process and polls the port
 * until it accepts a connection. A step that fails leaves running_ false and a reason in why_. The
 * destructor relies on pid_ and dir_ to know what there is to clean up, so both must stay accurate
 * on every early return.
 */
#include "tests/support/tinyproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vornik::test {
namespace {

// A port that was free a moment ago (the kernel's choice for port 0).
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Binding does not report the port the kernel chose; it has to be asked for.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

bool accepts_connections(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<std::string> tinyproxy_binary() {
  for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"}) {
    if (::access(path, X_OK) == 0) return std::string(path);
  }
  return std::nullopt;
}

Tinyproxy::Tinyproxy(const std::string& extra_config) {
  std::optional<std::string> binary = tinyproxy_binary();
  if (!binary) {
    why_ = "tinyproxy is not installed (Debian package tinyproxy)";
    return;
  }
  char pattern[] = "/tmp/vornik-tinyproxy-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why_ = "cannot make a temporary directory";
    return;
  }
  dir_ = pattern;
  port_ = free_port();
  std::string config = dir_ + "/tinyproxy.conf";
  {
    // The inner block closes the stream, so the whole config is on disk before the process reads
    // it.
    std::ofstream out(config);
    out << "Port " << port_ << "\n"
        << "Listen 127.0.0.1\n"
        << "Timeout 30\n"
        << "MaxClients 20\n"
        << "Allow 127.0.0.1\n"
        << "LogFile \"" << dir_ << "/tinyproxy.log\"\n"
        << "LogLevel Connect\n"
        << extra_config;
  }
  std::string program = *binary;
  // With "-d" tinyproxy stays in the foreground, so pid_ is the proxy itself and not a parent that
  // exits after forking.
  char d_flag[] = "-d";
  char c_flag[] = "-c";
  char* argv[] = {program.data(), d_flag, c_flag, config.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    // posix_spawn returns the error number and may leave the pid undefined, so it is reset for the
    // destructor.
    pid_ = -1;
    why_ = "cannot start " + program;
    return;
  }
  // Wait (up to ten seconds) until it listens; this is setup, not a test.
  for (int i = 0; i < 1000; ++i) {
    if (accepts_connections(port_)) {
      running_ = true;
      return;
    }
    // WNOHANG returns 0 while the child still runs. Once it has been reaped its pid may be reused,
    // so it is forgotten here and the destructor will not signal it.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      why_ = "tinyproxy exited at start: " + log();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The process may still be running here; pid_ is kept so that the destructor ends it.
  why_ = "tinyproxy did not start listening";
}

Tinyproxy::~Tinyproxy() {
  // The check matters: kill() with -1 signals every process the user may signal. Waiting
  // afterwards reaps the child, and the directory is removed only once nothing writes its log
  // there.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::string Tinyproxy::address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string Tinyproxy::log() const {
  std::ifstream in(dir_ + "/tinyproxy.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vornik::test
