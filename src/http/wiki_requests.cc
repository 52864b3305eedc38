#include "src/http/wiki_requests.h"

#include "base/text/printable.h"
#include "base/text/redaction.h"

namespace vornik {

// Redacted whole before the cut: a credential holding a "?" (or written
// with one) would otherwise leave its start before the cut.
std::string shown_address(const WikiRequests& requests, std::string_view address) {
  std::string redacted = redact_secrets(address, requests.secret_forms());
  return escape_for_print(std::string_view(redacted).substr(0, redacted.find('?')));
}

Result<JsonAnswer, RequestFailure> get_json_object(WikiRequests& requests,
                                                   std::string_view address) {
  TRY_ASSIGN(JsonAnswer answer, requests.get(address));
  if (!answer.json.is_object()) {
    RequestFailure failure{RequestFailureKind::not_object, shown_address(requests, address)};
    failure.credential_sent = requests.authorization().has_value();
    return failure;
  }
  return answer;
}

}  // namespace vornik
