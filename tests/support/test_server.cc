/*
 * Runs a scriptable HTTP server on top of a loopback listener, which calls serve() with each
 * connection's socket and number. For each request, serve() reads and parses the head, records it
 * if asked to, calls the current handler and writes the answer, until either side ends the
 * connection or the listener stops. The handler and the recorded requests are shared between the
 * connections and the test, so one mutex guards both.
 */
#include "tests/support/test_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornik::test {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Parses a request head (without the final blank line).
HttpRequest parse_head(const std::string& head) {
  HttpRequest request;
  std::size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  std::size_t sp1 = first.find(' ');
  // The target is what lies between the first and the last space: "GET /a HTTP/1.1" has them at 3
  // and 6, so two characters from position 4 give "/a". With a single space the target runs to the
  // end of the line.
  std::size_t sp2 = first.rfind(' ');
  if (sp1 != std::string::npos) {
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 > sp1 ? sp2 - sp1 - 1 : std::string::npos);
  }
  std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    std::size_t colon = line.find(':');
    // A line without a colon is skipped. Only blanks before the value are dropped; those at its
    // end stay.
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      std::size_t b = value.find_first_not_of(" \t");
      value = b == std::string::npos ? "" : value.substr(b);
      request.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = end + 2;
  }
  return request;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return "";
}

bool HttpRequest::has_header(std::string_view name) const {
  for (const auto& header : headers) {
    if (iequals(header.first, name)) return true;
  }
  return false;
}

HttpResponse json_response(std::string body, int status) {
  HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program. One send may take only part of the data, hence the loop.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TestServer::TestServer(Handler handler, const char* host, Keep keep)
    : handler_(std::move(handler)),
      host_(host),
      keep_(keep),
      listener_([this](int fd, int connection) { serve(fd, connection); }, host) {}

TestServer::~TestServer() = default;

std::string TestServer::base_url() const {
  return "http://" + host_ + ":" + std::to_string(port());
}

std::vector<HttpRequest> TestServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> TestServer::targets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> targets;
  for (const auto& request : requests_) targets.push_back(request.target);
  return targets;
}

void TestServer::set_handler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void TestServer::serve(int fd, int connection) {
  std::string buffer;
  std::string head;
  bool open = true;
  while (open && !listener_.stopping()) {
    if (!read_socket_request_head(fd, buffer, head)) break;
    HttpRequest request = parse_head(head);
    request.connection = connection;
    request.received_at = std::chrono::steady_clock::now();
    // The handler is copied under the lock and called outside it, so a slow one does not hold up
    // other connections, and a handler may itself call requests() or set_handler() without
    // deadlock. The request is recorded before it is answered, so a client that has its answer
    // finds it in requests().
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (keep_ == Keep::requests) requests_.push_back(request);
      handler = handler_;
    }
    HttpResponse response = handler(request);
    // A raw handler writes everything itself; its status, headers, body and close flag are
    // ignored, and its return value alone decides whether the loop goes on.
    if (response.raw) {
      open = response.raw(fd);
      continue;
    }
    std::string answer_head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                              reason_phrase(response.status) + "\r\n";
    for (const auto& [key, value] : response.headers) {
      answer_head += key + ": " + value + "\r\n";
    }
    // Added to every answer written here, so a handler that sets Content-Length itself would send
    // it twice. The client needs the length to find the end of the body on a connection that stays
    // open.
    answer_head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (response.close) answer_head += "Connection: close\r\n";
    answer_head += "\r\n";
    open = write_all(fd, answer_head) && write_all(fd, response.body) && !response.close;
  }
}

}  // namespace vornik::test
