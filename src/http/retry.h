// Asking a request again after a failure that passes by itself: a wiki
// restarting, a proxy between it and the run, a dropped connection, a wiki
// that asks to be left alone for a while. A read of a large wiki makes one
// request per page for hours; ended by the first such failure, it would
// rarely finish. Failures that will not pass by waiting (a refusal, a
// missing page, an answer of the wrong kind) are never asked again.
//
// The HTTP client asks again (http_client.h); whether an answer is such a
// failure is each reader's to say (a TransientCheck), since only the reader
// knows its wiki's error answers. Pure functions; none fails.
#ifndef VORNIK_SRC_HTTP_RETRY_H_
#define VORNIK_SRC_HTTP_RETRY_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/http_transport.h"

namespace vornik {

// The `retries` setting: extra tries of one request.
inline constexpr int DEFAULT_RETRIES = 8;
inline constexpr int MOST_RETRIES = 10;
// Without a Retry-After, the first wait; each later one doubles, up to the
// longest. A Retry-After longer than the longest ends the run instead.
inline constexpr std::chrono::seconds FIRST_RETRY_WAIT{2};
inline constexpr std::chrono::seconds LONGEST_RETRY_WAIT{120};
// The most one request waits for a wiki's replicas to catch up (lag
// answers do not count against `retries`), measured by the monotonic clock
// from the first lag answer (and never less than the waits' sum).
inline constexpr std::chrono::seconds LONGEST_LAG{900};
// The least wait after a lag answer, whatever its Retry-After says: the
// wait MediaWiki itself asks for at the least, so that a Retry-After of 0
// never makes a run ask five times a second.
inline constexpr std::chrono::seconds SHORTEST_LAG_WAIT{5};
// Until anything has answered a request of the run, a failure that shows
// nothing is there is asked again only a little: a refused connection at
// most REFUSED_RETRIES_AT_FIRST times and within FIRST_ANSWER_WINDOW in
// all, a request without an answer within the time limit at most
// SILENT_RETRIES_AT_FIRST times. A mistyped port fails in seconds, not
// after the minutes `retries` would wait out.
inline constexpr int REFUSED_RETRIES_AT_FIRST = 2;
inline constexpr int SILENT_RETRIES_AT_FIRST = 1;
inline constexpr std::chrono::seconds FIRST_ANSWER_WINDOW{30};

// A failure that may pass by itself.
struct Transient {
  // What failed, for the note of the wait: the status, the transfer
  // failure, the wiki's error.
  FailureText what;
  // The wiki says its replicas lag behind: waited for without counting
  // against `retries`, up to LONGEST_LAG.
  bool lag = false;
  // The wait when the answer carries no usable Retry-After; nothing for the
  // doubling waits.
  std::optional<std::chrono::seconds> wait_without_header{};
};

// A reader's word on an answer that came back: `answer` with any status,
// and `json`, its body read, for a 2xx answer that reads as JSON (null
// otherwise). Nothing for an answer that is no transient failure.
using TransientCheck =
    std::function<std::optional<Transient>(const TransportAnswer& answer, const JsonValue* json)>;

// The statuses that pass: 408, 429, 500, 502, 503, 504. A TransientCheck for
// wikis without transient answers of their own.
std::optional<Transient> transient_status(const TransportAnswer& answer, const JsonValue* json);

// The wait before the `retry`th extra try (from 1) without a Retry-After:
// 2 s, doubling, at most LONGEST_RETRY_WAIT.
std::chrono::seconds doubling_wait(int retry);

// When the wiki asks to be asked again, and how long that is from now.
struct AskedWait {
  std::chrono::system_clock::time_point at;
  std::chrono::seconds wait;  // rounded up, never below 0
};

// What the answer's Retry-After header asks: a number of seconds, or an HTTP
// date. Both are taken from the answer's Date header when it has a readable
// one (so that skew between the wiki's clock and this machine's does not
// count), otherwise from `now`. A date already past asks for no wait.
// Nothing without the header, or for one of neither form.
std::optional<AskedWait> asked_wait(const std::optional<std::string>& retry_after,
                                    const std::optional<std::string>& date,
                                    std::chrono::system_clock::time_point now);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string utc_time_text(std::chrono::system_clock::time_point at);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_RETRY_H_
