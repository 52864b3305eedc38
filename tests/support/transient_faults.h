// Failures that pass by themselves, served on demand by the test servers,
// and a pause that waits for none, so that a test rides out minutes of
// outage in milliseconds.
#ifndef VORNIK_TESTS_SUPPORT_TRANSIENT_FAULTS_H_
#define VORNIK_TESTS_SUPPORT_TRANSIENT_FAULTS_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/test_server.h"

namespace vornik::test {

enum class Fault {
  status_408,
  status_429,
  status_500,
  status_502,
  status_503,
  status_504,
  reset,        // the connection reset in the middle of the body
  cut_off,      // the connection closed in the middle of the body
  empty_reply,  // closed before answering
  maxlag,       // MediaWiki's replica lag answer, Retry-After 5
  concurrency_limit,
  database_error,  // internal_api_error_DBQueryError
};

// Every fault, for tables and random mixes.
const std::vector<Fault>& all_faults();
// The faults every server may give; the other three are MediaWiki's.
const std::vector<Fault>& http_faults();
std::string fault_name(Fault fault);
// The answer (or misbehaviour) of the fault.
HttpResponse fault_response(Fault fault);

// A client's pause that sleeps not at all: it keeps the waits asked, and
// their sum as the time that has passed, which a fake may read to end an
// outage. Thread-safe.
class FakePause {
 public:
  std::function<void(std::chrono::seconds)> pause();
  std::vector<long> waits() const;
  std::chrono::seconds passed() const { return std::chrono::seconds(passed_.load()); }

 private:
  mutable std::mutex mutex_;
  std::vector<long> waits_;
  std::atomic<long> passed_{0};
};

// `body` compressed as a gzip stream.
std::string gzip(std::string_view body);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_TRANSIENT_FAULTS_H_
