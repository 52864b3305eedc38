// The HTTP client of tests and benchmarks: no pause between requests, no
// proxy and no trusted authority unless asked for, and never anything read
// from the environment, so that a developer's proxy variables cannot reach a
// test.
#ifndef VORNIK_TESTS_SUPPORT_TEST_CLIENT_H_
#define VORNIK_TESTS_SUPPORT_TEST_CLIENT_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "src/http/http_client.h"
#include "src/http/proxy_settings.h"

namespace vornik::testing {

// What tests vary; name only what differs, e.g. test_client({.token = "t"}).
struct TestClientOptions {
  std::optional<std::string> token{};
  std::optional<std::string> user_agent{};
  // PEM text of the trusted authorities; borrowed until test_client returns.
  std::string_view root_certificates{};
  ProxySettings proxy{};
  std::chrono::milliseconds time_limit{5000};
  std::chrono::milliseconds request_gap{0};
};

// Cannot fail (see HttpClient).
HttpClient test_client(TestClientOptions options = {});

}  // namespace vornik::testing

#endif  // VORNIK_TESTS_SUPPORT_TEST_CLIENT_H_
