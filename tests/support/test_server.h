// A small HTTP/1.1 server on 127.0.0.1 for tests: each request is answered by
// a handler function, every request is recorded, and connections are counted.
// Keep-alive is honoured, so tests can see whether a client reuses its
// connection. A handler may also take over the raw socket to misbehave
// (stall, reset, speak no HTTP).
#ifndef VORNIK_TESTS_SUPPORT_TEST_SERVER_H_
#define VORNIK_TESTS_SUPPORT_TEST_SERVER_H_

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace vornik::test {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent: "/api.php?action=..." or an absolute URL
  std::vector<std::pair<std::string, std::string>> headers;
  int connection = 0;  // 1 for the first connection accepted, and so on
  std::chrono::steady_clock::time_point received_at;

  // Value of the first header of that name (ASCII case-insensitive), or "".
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Close the connection after this answer.
  bool close = false;
  // When set, called instead of writing status, headers and body: it gets the
  // connected socket and returns whether the connection may stay open.
  std::function<bool(int fd)> raw;
};

using Handler = std::function<HttpResponse(const HttpRequest&)>;

// A 200 (or other status) answer with a JSON content type.
HttpResponse json_response(std::string body, int status = 200);
// Writes all of `data` to the socket; false when the peer is gone.
bool write_all(int fd, std::string_view data);

// What a server keeps of the requests it answers.
enum class Keep {
  requests,  // each request, for requests() and targets()
  nothing,   // none: a server answering without end costs no memory
};

class TestServer {
 public:
  // `host`: the loopback address to listen on.
  explicit TestServer(Handler handler, const char* host = "127.0.0.1", Keep keep = Keep::requests);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return listener_.port(); }
  // "http://HOST:PORT"
  std::string base_url() const;

  // The requests so far, in arrival order (none when the server keeps
  // nothing).
  std::vector<HttpRequest> requests() const;
  // The targets of all requests so far, in arrival order.
  std::vector<std::string> targets() const;
  int connection_count() const { return listener_.connection_count(); }

  // Replaces the handler for requests that arrive from now on.
  void set_handler(Handler handler);

 private:
  void serve(int fd, int connection);

  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<HttpRequest> requests_;
  std::string host_;
  Keep keep_;
  // Last, so that it stops (and joins its threads) before the rest goes.
  LoopbackListener listener_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_TEST_SERVER_H_
