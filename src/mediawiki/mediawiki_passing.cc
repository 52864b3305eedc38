/*
 * Judges from a wiki's answer whether its failure will pass and the request can be asked again,
 * and bundles that judgement with an optional `maxlag` parameter as the client's request rules.
 */
#include "src/mediawiki/mediawiki_passing.h"

#include <string>

#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_refusal.h"

namespace vornik {
namespace {

// "the wiki answered {code} — {info}": what failed, for the note of a wait.
FailureText describe_api_error(const ApiError& error) {
  std::string text = "the wiki answered " + error.code;
  if (!error.info.empty()) {
    text += " \xE2\x80\x94 ";
    text += error.info;
  }
  return text;
}

// Database errors are matched by prefix: `internal_api_error_DBQueryError` passes,
// `internal_api_error_TypeError` does not.
bool is_passing_error(const ApiError& error) {
  return error.code == "concurrency-limit" || error.code.starts_with("internal_api_error_DB");
}

}  // namespace

std::optional<Passing> mediawiki_passing(const TransportAnswer& answer, const JsonValue* json) {
  // Without JSON there is no error code to go by, so `passing_status` decides.
  if (json == nullptr) return passing_status(answer, json);
  std::optional<ApiError> error = api_error(*json);
  if (!error) return std::nullopt;
  if (error->code == "maxlag") {
    return Passing{describe_api_error(*error), true, MEDIAWIKI_LAG_WAIT};
  }
  if (is_passing_error(*error)) return Passing{describe_api_error(*error)};
  return std::nullopt;
}

RequestRules mediawiki_request_rules(const MediaWikiSettings& settings) {
  RequestRules rules{mediawiki_passing, ""};
  // A setting of 5 adds `maxlag=5`; unset, the parameters stay empty.
  if (settings.maxlag) rules.added_parameters = "maxlag=" + std::to_string(*settings.maxlag);
  return rules;
}

}  // namespace vornik
