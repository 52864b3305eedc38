/*
 * Builds HTTP answers that fail in a chosen way, with helpers for tests around them.
 * fault_response returns either a JSON answer carrying a status or a MediaWiki error code, or a
 * function that works on the socket itself and leaves the reply unfinished. FakePause records
 * waits under a lock instead of sleeping, and gzip compresses a body in one call.
 */
#include "tests/support/transient_faults.h"

#include <sys/socket.h>
#include <zlib.h>

namespace vornik::test {
namespace {

HttpResponse raw(std::function<bool(int fd)> act) {
  HttpResponse response;
  response.raw = std::move(act);
  return response;
}

// Both strings go into the JSON unescaped, so callers must pass text already escaped for JSON.
HttpResponse api_error(const std::string& code, const std::string& info) {
  return json_response(R"({"error":{"code":")" + code + R"(","info":")" + info +
                       R"(","docref":"See api.php for API usage."},"servedby":"mw1"})");
}

}  // namespace

const std::vector<Fault>& all_faults() {
  static const std::vector<Fault> faults = {
      Fault::status_408, Fault::status_429,        Fault::status_500,
      Fault::status_502, Fault::status_503,        Fault::status_504,
      Fault::reset,      Fault::cut_off,           Fault::empty_reply,
      Fault::maxlag,     Fault::concurrency_limit, Fault::database_error};
  return faults;
}

const std::vector<Fault>& http_faults() {
  // Drops the last three entries, leaving 9 of 12, so the MediaWiki faults must stay at the end of
  // all_faults and the 3 must follow their number.
  static const std::vector<Fault> faults(all_faults().begin(), all_faults().end() - 3);
  return faults;
}

std::string fault_name(Fault fault) {
  switch (fault) {
    case Fault::status_408: return "408";
    case Fault::status_429: return "429";
    case Fault::status_500: return "500";
    case Fault::status_502: return "502";
    case Fault::status_503: return "503";
    case Fault::status_504: return "504";
    case Fault::reset: return "reset";
    case Fault::cut_off: return "cut off";
    case Fault::empty_reply: return "empty reply";
    case Fault::maxlag: return "maxlag";
    case Fault::concurrency_limit: return "concurrency-limit";
    case Fault::database_error: return "database error";
  }
  return "";
}

HttpResponse fault_response(Fault fault) {
  switch (fault) {
    case Fault::status_408: return json_response("", 408);
    case Fault::status_429: return json_response("Too many requests", 429);
    case Fault::status_500: return json_response("<html>Internal error</html>", 500);
    case Fault::status_502: return json_response("<html>Bad gateway</html>", 502);
    case Fault::status_503: return json_response("<html>Service unavailable</html>", 503);
    case Fault::status_504: return json_response("<html>Gateway timeout</html>", 504);
    case Fault::reset:
      return raw([](int fd) {
        // The header promises 100 body bytes and 5 follow, so the reply ends before its stated
        // length.
        write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
        // Lingering switched on with a time of zero makes closing the socket send a reset instead
        // of an orderly end, which sets this case apart from cut_off.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return false;
      });
    case Fault::cut_off:
      return raw([](int fd) {
        write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
        return false;
      });
    case Fault::empty_reply: return raw([](int) { return false; });
    case Fault::maxlag: {
      HttpResponse lag = api_error("maxlag", "Waiting for 10.64.16.8: 7 seconds lagged.");
      lag.headers.emplace_back("Retry-After", "7");
      return lag;
    }
    case Fault::concurrency_limit:
      return api_error("concurrency-limit", "Too many concurrent requests, try again later.");
    case Fault::database_error:
      // Four backslashes in the source are two in the JSON, which a parser reads as one.
      return api_error("internal_api_error_DBQueryError",
                       "[a1b2c3] Caught exception of type Wikimedia\\\\Rdbms\\\\DBQueryError");
  }
  return json_response("", 500);
}

std::function<void(std::chrono::seconds)> FakePause::pause() {
  // The function holds this, so the FakePause must outlive it.
  return [this](std::chrono::seconds wait) {
    std::lock_guard<std::mutex> lock(mutex_);
    waits_.push_back(static_cast<long>(wait.count()));
    passed_ += static_cast<long>(wait.count());
  };
}

std::vector<long> FakePause::waits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waits_;
}

std::string gzip(std::string_view body) {
  z_stream stream{};
  // 15 is the largest window, and adding 16 asks zlib for a gzip wrapper.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound needs the initialised stream and gives an upper limit on the output, so a single
  // deflate call with Z_FINISH has room to complete.
  std::string out(deflateBound(&stream, body.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace vornik::test
