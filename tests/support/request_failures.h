// The facts of a failed request, for the tests of the HTTP client: one line
// of them to compare or print. The texts a user reads are the readers' and
// are tested there (src/reader/request_failure_text.h).
#ifndef VORNIK_TESTS_SUPPORT_REQUEST_FAILURES_H_
#define VORNIK_TESTS_SUPPORT_REQUEST_FAILURES_H_

#include <ostream>
#include <string>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/request_failure.h"

namespace vornik::test {

inline const char* kind_name(RequestFailureKind kind) {
  switch (kind) {
    case RequestFailureKind::transfer: return "transfer";
    case RequestFailureKind::without_tls: return "without_tls";
    case RequestFailureKind::error_status: return "error_status";
    case RequestFailureKind::not_utf8: return "not_utf8";
    case RequestFailureKind::not_json: return "not_json";
    case RequestFailureKind::web_page: return "web_page";
    case RequestFailureKind::credentialed_redirect: return "credentialed_redirect";
    case RequestFailureKind::transient_answer: return "transient_answer";
    case RequestFailureKind::not_object: return "not_object";
  }
  return "?";
}

// "{kind}", then each fact that is set but the address: "error_status;
// status 404; excerpt \"Not found\"".
inline std::string facts_of(const RequestFailure& failure) {
  std::string facts = kind_name(failure.kind);
  if (!failure.description.empty()) facts += "; description \"" + failure.description + "\"";
  if (failure.status != 0) facts += "; status " + std::to_string(failure.status);
  if (!failure.excerpt.empty()) facts += "; excerpt \"" + failure.excerpt + "\"";
  if (failure.redirected_to) facts += "; redirected to " + *failure.redirected_to;
  if (failure.credential_sent) facts += "; credential sent";
  if (failure.later) facts += "; later by " + std::to_string(failure.later->wait.count()) + " s";
  return facts;
}

// "{address}: {description}" for a request that got no answer: where it
// went and what the transport said; the facts of any other failure.
template <typename T>
std::string transfer_failure_of(const Result<T, RequestFailure>& result) {
  if (result.ok()) return "(no failure)";
  const RequestFailure& failure = result.error();
  if (failure.kind != RequestFailureKind::transfer) return "(" + facts_of(failure) + ")";
  return failure.address + ": " + failure.description;
}

// The transfer text of a connection refused at `base_url`
// ("http://host:port").
inline std::string refused_at(const std::string& base_url) {
  return "connection refused: nothing answers at " + base_url.substr(base_url.find("//") + 2) +
         " \xE2\x80\x94 check the port in `url`, and that the wiki runs";
}

}  // namespace vornik::test

namespace vornik {

// How a test's failure message shows a RequestFailure.
inline std::ostream& operator<<(std::ostream& out, const RequestFailure& failure) {
  return out << failure.address << " (" << test::facts_of(failure) << ")";
}

}  // namespace vornik

#endif  // VORNIK_TESTS_SUPPORT_REQUEST_FAILURES_H_
