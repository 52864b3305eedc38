/*
 * Accepts connections on one thread and serves each on its own, and provides helpers that read
 * request heads and write answers on such a socket. mutex_ guards the open sockets and the worker
 * threads, which the acceptor, the workers and the destructor share. A worker closes its own
 * socket; the destructor only shuts sockets down, so that blocked workers wake and finish.
 */
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace vornik::test {

LoopbackListener::LoopbackListener(std::function<void(int, int)> serve, const char* host)
    : serve_(std::move(serve)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket failed");
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The destructor does not run when a constructor throws, so the socket is closed by hand on this
  // path and the next.
  if (::inet_pton(AF_INET, host, &address.sin_addr) != 1) {
    ::close(listen_fd_);
    throw std::runtime_error("not an IPv4 address");
  }
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 64) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("bind/listen failed");
  }
  // The port was left 0 for the system to choose, so the chosen one is read back.
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the new thread uses the members set above at once.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackListener::~LoopbackListener() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  // The acceptor ends before its socket is closed, so it cannot call accept on a descriptor number
  // that has been reused.
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    // Workers need mutex_ to close their sockets, so they are taken out here and joined after the
    // lock is released; joining under it would deadlock.
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
}

void LoopbackListener::accept_loop() {
  while (!stopping_) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int connection = ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    // Listed under the same lock that the worker takes to remove it, so even a worker that
    // finishes at once finds its entry.
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd, connection] { serve_and_close(fd, connection); });
  }
}

void LoopbackListener::serve_and_close(int fd, int connection) {
  serve_(fd, connection);
  // Closing and unlisting happen under one lock; otherwise the destructor could shut down an
  // unrelated socket that had received the same number.
  std::lock_guard<std::mutex> lock(mutex_);
  ::close(fd);
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
}

bool read_request_head(std::string& buffer, std::string& head,
                       const std::function<long(char*, std::size_t)>& receive) {
  char chunk[16384];
  std::size_t head_end;
  // The buffer is searched before anything is received, so a second request that arrived with the
  // first is found without waiting.
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    long n = receive(chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  head = buffer.substr(0, head_end);
  buffer.erase(0, head_end + 4);
  return true;
}

bool read_socket_request_head(int fd, std::string& buffer, std::string& head) {
  auto receive = [fd](char* data, std::size_t size) -> long {
    ssize_t n;
    do {
      n = ::recv(fd, data, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  };
  return read_request_head(buffer, head, receive);
}

void answer_requests(int fd, const std::function<std::string(const std::string& head)>& answer) {
  std::string buffer;
  std::string head;
  while (read_socket_request_head(fd, buffer, head)) {
    std::string text = answer(head);
    std::string_view rest = text;
    while (!rest.empty()) {
      // MSG_NOSIGNAL turns writing to a departed peer into an error instead of a signal that would
      // end the test process. A partial send continues with the rest.
      ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
}

std::string json_answer_text(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace vornik::test
