#include "src/http/retry.h"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>

#include "base/text/ascii.h"

namespace vornik {
namespace {

using SystemClock = std::chrono::system_clock;

// The longest span and the latest time a wiki's answer is taken at its
// word for: far past any wait vornik makes, and well inside what the
// system clock's nanoseconds can hold (until the year 2262), so that adding
// one to the other cannot overflow.
constexpr long long LONGEST_COUNTED_SECONDS = 100000000;  // about three years
constexpr std::time_t LATEST_COUNTED_TIME = 7258118400;   // 2200-01-01T00:00:00Z

// Delta-seconds: digits only. A value too long to count is as good as
// endless.
std::optional<std::chrono::seconds> delta_seconds(std::string_view text) {
  if (!all_decimal_digits(text)) return std::nullopt;
  std::optional<std::uint64_t> seconds = decimal_number(text, LONGEST_COUNTED_SECONDS);
  return std::chrono::seconds(seconds ? static_cast<long long>(*seconds) : LONGEST_COUNTED_SECONDS);
}

// An HTTP date in any of its three forms (libcurl reads them all); a date
// past LATEST_COUNTED_TIME counts as that time.
std::optional<SystemClock::time_point> http_date(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::time_t at = curl_getdate(text->c_str(), nullptr);
  if (at == -1) return std::nullopt;
  return SystemClock::from_time_t(std::min(at, LATEST_COUNTED_TIME));
}

FailureText describe_status(int status) { return "status " + std::to_string(status); }

}  // namespace

std::optional<Transient> transient_status(const TransportAnswer& answer, const JsonValue*) {
  switch (answer.status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504: return Transient{describe_status(answer.status)};
    default: return std::nullopt;
  }
}

std::chrono::seconds doubling_wait(int retry) {
  std::chrono::seconds wait = FIRST_RETRY_WAIT;
  for (int i = 1; i < retry && wait < LONGEST_RETRY_WAIT; ++i) wait *= 2;
  return std::min(wait, LONGEST_RETRY_WAIT);
}

std::optional<AskedWait> asked_wait(const std::optional<std::string>& retry_after,
                                    const std::optional<std::string>& date,
                                    SystemClock::time_point now) {
  if (!retry_after) return std::nullopt;
  SystemClock::time_point from = http_date(date).value_or(now);
  if (std::optional<std::chrono::seconds> seconds = delta_seconds(*retry_after)) {
    return AskedWait{from + *seconds, *seconds};
  }
  std::optional<SystemClock::time_point> at = http_date(retry_after);
  if (!at) return std::nullopt;
  auto wait = std::chrono::ceil<std::chrono::seconds>(*at - from);
  return AskedWait{*at, std::max(wait, std::chrono::seconds(0))};
}

std::string utc_time_text(SystemClock::time_point at) {
  std::time_t seconds = SystemClock::to_time_t(at);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
  return text;
}

}  // namespace vornik
