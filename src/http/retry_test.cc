#include "src/http/retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace vornik {
namespace {

using std::chrono::seconds;
using SystemClock = std::chrono::system_clock;

// 2026-12-17T21:00:00Z
const SystemClock::time_point NOW = SystemClock::from_time_t(1797541200);

TEST(Retry, DoublesFromTwoSecondsToTwoMinutes) {
  std::vector<long> waits;
  for (int retry = 1; retry <= 10; ++retry) waits.push_back(doubling_wait(retry).count());
  EXPECT_EQ(waits, (std::vector<long>{2, 4, 8, 16, 32, 64, 120, 120, 120, 120}));
}

TEST(Retry, ReadsRetryAfterInSecondsOrAsADate) {
  struct Case {
    const char* name;
    std::optional<std::string> retry_after;
    std::optional<std::string> date;
    std::optional<long> wait;
    const char* at;
  };
  const std::vector<Case> cases = {
      {"seconds", "7", std::nullopt, 7, "2026-12-17T21:00:07Z"},
      {"seconds from the answer's date", "30", "Thu, 17 Dec 2026 20:59:00 GMT", 30,
       "2026-12-17T20:59:30Z"},
      {"no wait", "0", std::nullopt, 0, "2026-12-17T21:00:00Z"},
      {"an HTTP date", "Thu, 17 Dec 2026 21:05:00 GMT", std::nullopt, 300, "2026-12-17T21:05:00Z"},
      // The wiki's clock is 10 minutes behind this machine's: its own Date
      // is what the wait is measured from.
      {"an HTTP date against the answer's Date", "Thu, 17 Dec 2026 20:51:00 GMT",
       "Thu, 17 Dec 2026 20:50:00 GMT", 60, "2026-12-17T20:51:00Z"},
      {"the obsolete RFC 850 form", "Thursday, 17-Dec-26 21:00:45 GMT", std::nullopt, 45,
       "2026-12-17T21:00:45Z"},
      {"a date already past", "Thu, 17 Dec 2026 20:00:00 GMT", std::nullopt, 0,
       "2026-12-17T20:00:00Z"},
      {"an unreadable Date is no reference", "5", "yesterday", 5, "2026-12-17T21:00:05Z"},
      {"no header", std::nullopt, "Thu, 17 Dec 2026 20:00:00 GMT", std::nullopt, ""},
      {"neither form", "soon", std::nullopt, std::nullopt, ""},
      {"a negative number", "-5", std::nullopt, std::nullopt, ""},
      {"empty", "", std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<AskedWait> asked = asked_wait(c.retry_after, c.date, NOW);
    ASSERT_EQ(asked.has_value(), c.wait.has_value());
    if (!asked) continue;
    EXPECT_EQ(asked->wait, seconds(*c.wait));
    EXPECT_EQ(utc_time_text(asked->at), c.at);
  }
  // A number too large to count is a very long wait, not a short one.
  EXPECT_GT(asked_wait("99999999999999999999999", std::nullopt, NOW)->wait, seconds(120));
  // So is a date centuries ahead, from an answer dated as far ahead or not.
  EXPECT_GT(asked_wait("Fri, 31 Dec 9999 23:59:59 GMT", std::nullopt, NOW)->wait, seconds(120));
  EXPECT_GT(asked_wait("99999999999", "Fri, 31 Dec 9999 23:59:59 GMT", NOW)->wait, seconds(120));
}

TEST(Retry, StatusesThatPass) {
  for (int status : {200, 301, 400, 401, 403, 404, 405, 409, 410, 418, 499, 501, 505, 520}) {
    EXPECT_FALSE(transient_status(TransportAnswer{status, "", {}, {}, {}}, nullptr)) << status;
  }
  for (int status : {408, 429, 500, 502, 503, 504}) {
    std::optional<Transient> transient =
        transient_status(TransportAnswer{status, "", {}, {}, {}}, nullptr);
    ASSERT_TRUE(transient) << status;
    EXPECT_EQ(transient->what, "status " + std::to_string(status));
    EXPECT_FALSE(transient->lag);
  }
}

}  // namespace
}  // namespace vornik
