/*
 * Judges whether a failed answer is worth asking again: one without JSON by `transient_status`,
 * one with JSON solely by its `error` code.
 */
#include "src/mediawiki/mediawiki_transient.h"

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

bool is_transient_error(const ApiError& error) {
  // A prefix match, so that `internal_api_error_DBQueryError` and its siblings all count.
  return error.code == "concurrency-limit" || error.code.starts_with("internal_api_error_DB");
}

}  // namespace

std::optional<Transient> mediawiki_transient(const TransportAnswer& answer, const JsonValue* json) {
  if (json == nullptr) return transient_status(answer, json);
  std::optional<ApiError> error = api_error(*json);
  if (!error) return std::nullopt;
  // Kept apart from the other codes because only lag sets the flag and brings its own wait.
  if (error->code == "maxlag") {
    return Transient{describe_api_error(*error), true, MEDIAWIKI_LAG_WAIT};
  }
  if (is_transient_error(*error)) return Transient{describe_api_error(*error)};
  return std::nullopt;
}

RequestRules mediawiki_request_rules(const MediaWikiSettings& settings) {
  RequestRules rules{mediawiki_transient, ""};
  // Tests presence, not value: 5 gives "maxlag=5", and 0 is still sent.
  if (settings.maxlag) rules.added_parameters = "maxlag=" + std::to_string(*settings.maxlag);
  return rules;
}

}  // namespace vornik
