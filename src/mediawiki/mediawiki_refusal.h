// The wiki's refusals. MediaWiki reports most of them (no read right, a bad
// parameter, a page that does not exist) with status 200 and a body
// {"error":{"code":…,"info":…}}: taken for an ordinary answer, such a body
// reads as an empty namespace or an empty change list, and a refused run
// would end as a finished one. So every answer is asked for its `error`
// first, and a refusal becomes the run's failure, with what to do.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REFUSAL_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REFUSAL_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"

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

// The failure of a request the wiki refused with an `error` answer: the
// shown address, the wiki's code and its words, plus what to do when the
// code is about read permission, which depends on whether the credential
// went out (the client sends none, its token variable is empty, or
// `redirected_to` says redirects led the request away from it), when the
// wiki refused the run file's cursor (badtimestamp), or a namespace it does
// not know. One line: the wiki's texts have their control characters
// escaped.
Failure refusal_failure(const WikiRequests& client, std::string_view address, const ApiError& error,
                        const std::optional<std::string>& redirected_to);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REFUSAL_H_
