#include "tests/support/test_client.h"

#include <utility>

namespace vornik::testing {

HttpClient test_client(TestClientOptions options) {
  return HttpClient(HttpClientConfig{std::move(options.token), std::move(options.user_agent),
                                     options.root_certificates, std::move(options.proxy),
                                     ClientTimings{options.request_gap, options.time_limit}});
}

}  // namespace vornik::testing
