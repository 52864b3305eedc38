// The HTTP client of tests and benchmarks: no pause between requests, no
// proxy and no trusted authority unless asked for, and never anything read
// from the environment, so that a developer's proxy variables cannot reach a
// test. Its machine clock stands still at TEST_MACHINE_TIME unless a test
// sets another, so that the wiki times of the fakes are trusted whatever the
// day the tests run.
#ifndef VORNIK_TESTS_SUPPORT_TEST_CLIENT_H_
#define VORNIK_TESTS_SUPPORT_TEST_CLIENT_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/http/http_client.h"
#include "src/http/proxy_settings.h"

namespace vornik::test {

// The machine's time of a test client, unless the test sets another: the day
// the fakes' times are of.
inline constexpr std::string_view TEST_MACHINE_TIME = "2026-12-15T12:00:00Z";

using MachineClock = std::function<std::chrono::system_clock::time_point()>;

// A machine clock standing still at `time` (a canonical timestamp).
MachineClock machine_clock_at(std::string_view time);

// What tests vary; name only what differs, e.g. test_client({.token = "t"}).
struct TestClientOptions {
  std::optional<std::string> token{};
  std::optional<std::string> user_agent{};
  // PEM text of the trusted authorities; borrowed until test_client returns.
  std::string_view root_certificates{};
  ProxySettings proxy{};
  std::chrono::milliseconds time_limit{5000};
  std::chrono::milliseconds request_gap{0};
  // Empty: machine_clock_at(TEST_MACHINE_TIME).
  MachineClock machine_clock{};
  // Nothing is asked again unless a test asks for it, and then a test
  // passes a pause of its own (FakePause) rather than sleep.
  int retries = 0;
  std::function<void(std::chrono::seconds)> pause = sleep_for_seconds;
  NoteSink notes{};
  // Empty: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> monotonic_clock{};
};

// Cannot fail (see HttpClient).
HttpClient test_client(TestClientOptions options = {});

// get_json_answer's JSON alone, for tests of the transfer rather than of the
// answer.
Result<JsonValue, RequestFailure> get_json(HttpClient& client, std::string_view address);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_TEST_CLIENT_H_
