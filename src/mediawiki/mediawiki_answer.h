// MediaWiki's own error answers. api.php reports most refusals (no read right,
// a bad parameter, a page that does not exist) with status 200 and a body
// {"error":{"code":…,"info":…}}. Taken for an ordinary answer, such a body
// reads as an empty namespace or an empty change list, and a refused run would
// end as a finished one: a host trusting it would drop every page it holds.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_

#include <optional>
#include <string>
#include <string_view>

#include "protocol/json_value.h"
#include "protocol/result.h"
#include "src/http/http_client.h"

namespace vornik {

struct ApiError {
  std::string code;  // e.g. "readapidenied", "badvalue", "nosuchpageid"
  std::string info;  // the wiki's own sentence
};

// The error a top-level `error` object of `answer` reports, if it has one.
// An `error` without a text `code` still counts, with code "unknown".
std::optional<ApiError> api_error(const JsonValue& answer);

// Whether the error says the page asked for is not there (any more): a page
// deleted between its listing and the request for its text.
bool is_vanished_page(const ApiError& error);

// "{address before ?}: the wiki refused the request: {code} — {info}", plus
// what to do when the code is about read permission, which depends on
// whether the credential went out (the client sends none, its token
// variable is empty, or `redirected_to` says redirects led the request away
// from it), or when the wiki refused the run file's cursor (badtimestamp).
// One line: the wiki's texts have their control characters escaped.
Failure refusal_failure(const HttpClient& client, std::string_view address,
                        const ApiError& error,
                        const std::optional<std::string>& redirected_to);

// get_json, then a failure for an answer that carries an `error`.
// Failures: those of get_json, and refusal_failure's text.
Result<JsonValue> get_api_answer(HttpClient& client, std::string_view address);

// The `timestamp` of the first entry of a change-list answer at `address`
// (a one-entry list asked oldest or newest first); nothing when the list is
// empty, is not a list or its entry has no time. Failures: those of
// get_api_answer, and "the wiki's answer has no `query.recentchanges`".
Result<std::optional<std::string>> first_change_time(HttpClient& client,
                                                     std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_
