// The listening half of the test servers: a socket on 127.0.0.1, or another
// loopback address, (a free port) whose connections are each served on a thread of their own.
// Stopping (the destructor) closes the listening socket, shuts down every open connection and joins
// all threads.
#ifndef VORNIK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
#define VORNIK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vornik::test {

class LoopbackListener {
 public:
  // `serve` gets the connected socket and the connection's number (from 1);
  // the listener closes the socket when `serve` returns. Throws when no port
  // can be had: a test setup failure. Accepting starts at once, so everything
  // `serve` uses must exist before the listener is made.
  // `host` is a numeric IPv4 address of the loopback range.
  explicit LoopbackListener(std::function<void(int fd, int connection)> serve,
                            const char* host = "127.0.0.1");
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  int connection_count() const { return connections_.load(); }
  bool stopping() const { return stopping_.load(); }

 private:
  void accept_loop();
  void serve_and_close(int fd, int connection);

  std::function<void(int, int)> serve_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// Reads from `receive` (which returns the bytes read, 0 or less at the end)
// until `buffer` holds a whole request head; returns the head without its
// blank line and removes it from `buffer`, or false when the peer is gone.
bool read_request_head(std::string& buffer, std::string& head,
                       const std::function<long(char*, std::size_t)>& receive);

// read_request_head over a plain socket.
bool read_socket_request_head(int fd, std::string& buffer, std::string& head);

// Serves requests on a plain socket, one after another: for each request
// head, writes what `answer` makes of it (a whole HTTP answer). Returns when
// the peer hangs up or a write fails.
void answer_requests(int fd, const std::function<std::string(const std::string& head)>& answer);

// A whole "200 OK" HTTP/1.1 answer carrying `body` as JSON.
std::string json_answer_text(std::string_view body);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
