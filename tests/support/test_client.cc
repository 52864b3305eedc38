/*
 * Builds an HttpClient from the options a test varies, filling in a fixed machine clock where none
 * is given, and offers a shortcut to the JSON of an answer.
 */
#include "tests/support/test_client.h"

#include <utility>

#include "src/date/timestamp.h"

namespace vornik::test {

MachineClock machine_clock_at(std::string_view time) {
  // A time that cannot be parsed becomes the epoch, not an error.
  std::chrono::system_clock::time_point at{
      std::chrono::seconds(seconds_since_epoch(time).value_or(0))};
  return [at] { return at; };
}

HttpClient test_client(TestClientOptions options) {
  MachineClock clock = options.machine_clock ? std::move(options.machine_clock)
                                             : machine_clock_at(TEST_MACHINE_TIME);
  ClientTimings timings{options.request_gap, options.time_limit, std::move(clock),
                        std::move(options.pause)};
  // Assigned only when set, since an empty function would replace the default clock and throw when
  // called.
  if (options.monotonic_clock) timings.monotonic_clock = std::move(options.monotonic_clock);
  return HttpClient(HttpClientConfig{
      std::move(options.token), std::move(options.user_agent), options.root_certificates,
      std::move(options.proxy), std::move(timings), options.retries, std::move(options.notes)});
}

Result<JsonValue, RequestFailure> get_json(HttpClient& client, std::string_view address) {
  TRY_ASSIGN(JsonAnswer answer, get_json_answer(client, address));
  return std::move(answer.json);
}

}  // namespace vornik::test
