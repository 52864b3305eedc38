// A real HTTP proxy for tests: tinyproxy (Debian package tinyproxy), started
// on 127.0.0.1 on a free port with a config file of its own in a temporary
// directory, and stopped (by its process id) when this object goes away.
#ifndef VORNIK_TESTS_SUPPORT_TINYPROXY_H_
#define VORNIK_TESTS_SUPPORT_TINYPROXY_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace vornik::test {

// The tinyproxy program, or nullopt when it is not installed.
std::optional<std::string> tinyproxy_binary();

class Tinyproxy {
 public:
  // `extra_config`: more config lines, e.g. "ConnectPort 443\n" to refuse
  // CONNECT to every other port. Check running() before use.
  explicit Tinyproxy(const std::string& extra_config = "");
  ~Tinyproxy();
  Tinyproxy(const Tinyproxy&) = delete;
  Tinyproxy& operator=(const Tinyproxy&) = delete;

  // Whether it started and accepts connections; why() tells otherwise.
  bool running() const { return running_; }
  const std::string& why() const { return why_; }
  int port() const { return port_; }
  // "127.0.0.1:PORT" (no scheme: an HTTP proxy).
  std::string address() const;
  // What it has logged so far (connections and CONNECT requests).
  std::string log() const;

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool running_ = false;
  std::string why_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_TINYPROXY_H_
