// What a failure of a wiki request says to do, where the answer alone would
// send the user the wrong way: a credential left behind on a redirect, a
// `url` or `space` that names no API
// or no space, a web page where JSON was expected. Each function gives a
// clause in small letters that a failure text appends to what the wiki
// said. Pure functions; none fails.
#ifndef VORNIK_SRC_HTTP_REMEDIES_H_
#define VORNIK_SRC_HTTP_REMEDIES_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornik {

// The address to write as `url` for the API request `address`: cut before
// its first "?", then without a final "/api.php" (MediaWiki) or without
// everything from "/rest/api/" on (Confluence). Nothing when the address
// has neither form.
std::optional<std::string> wiki_address_of(std::string_view address);

// For a refusal (an `error` answer, 401 or 403) of a request that redirects
// led to `final_address`: the credential stays behind on a redirect, so the
// clause names where the redirect led and, when that is a wiki's API, the
// `url` to write.
FailureText describe_refused_redirect(std::string_view final_address);

// For any answer a credentialed request got after redirects led it to
// `final_address`: the credential stayed behind, so the answer is not read;
// the clause names where the redirect led and, when that is a wiki's API,
// the `url` to write.
FailureText describe_credentialed_redirect(std::string_view final_address);

// Whether a Confluence 404 answer's `body` says the space does not exist
// ("No space with key"), rather than the API.
bool names_no_such_space(std::string_view body);

// For a 404 answer to the API request `address`: whether `url` is the
// folder of api.php or the address before /rest, or, when the answer said
// there is no such space (`no_such_space`), whether `space` is right (and
// readable with the credential, or without one). Nothing for an address of
// neither form.
std::optional<FailureText> describe_missing_api(std::string_view address, bool no_such_space,
                                                bool credential_sent);

// For a web page answered where JSON was expected: `kind` and `url`, and the
// credential when one was sent (a login page).
FailureText describe_page_answer(bool credential_sent);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_REMEDIES_H_
