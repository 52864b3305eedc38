// What a failed request means to the user: the text a reader fails with,
// made from the facts the HTTP client gives (request_failure.h) and what
// the reader's wiki kind knows about its own API. The sentence forms are
// shared by every kind: the address, then the status and the start of the
// answer, or what else happened; a remedy after a dash; the sentences for a
// redirect that left the credential behind, a web page where JSON was
// expected, and a wiki that asks to wait longer than vornik waits. Pure
// functions; none fails.
#ifndef VORNIK_SRC_READER_REQUEST_FAILURE_TEXT_H_
#define VORNIK_SRC_READER_REQUEST_FAILURE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "src/http/request_failure.h"

namespace vornik {

// What a wiki kind knows about its own API, for the texts of its requests'
// failures. Either function may be null: a kind with nothing to say.
struct WikiAdvice {
  // The `url` of the wiki whose API `final_address` (where redirects led a
  // request, not yet escaped) belongs to; nothing when the address is not
  // of the form of the kind's API.
  std::optional<std::string> (*url_for)(std::string_view final_address) = nullptr;
  // What to check when the kind's API answered 404 (`failure` holds the
  // answer's body and whether the credential went out); nothing when the
  // kind has nothing to add.
  std::optional<FailureText> (*missing_api)(const RequestFailure& failure) = nullptr;
};

// Where every kind's API stands beside its `url`, for the remedy of a web
// page answered where JSON was expected ("Kind: where; Other: where"): a
// wrong `kind` is that page's usual cause, and a reader knows only its own
// kind. The table of kinds tells it before a read; until told, the remedy
// names no places. Run-wide: a read in progress sees the last places told.
void tell_api_places(FailureText places);

// The failure text of `failure`: the shown address, what happened, and what
// to do where the answer alone would send the user the wrong way (a refusal
// after a redirect, a 404 of the API, a credential left behind, a web page),
// then, when the wiki asked to wait longer than vornik waits, when to run
// again. One line: every part taken from an answer is escaped.
Failure request_failure_text(const RequestFailure& failure, const WikiAdvice& advice);

// The note for a `url` that the wiki redirects: "{address}: the request
// was redirected to {where}, so every request of this run is asked twice:
// {what to write}", where is the wiki's `url` when `final_address` is the
// kind's API. `address` is a shown address; nothing is escaped.
FailureText describe_redirected_url(std::string_view address, std::string_view final_address,
                                    const WikiAdvice& advice);

// For a refusal of a request that redirects led to `final_address`: the
// credential stays behind on a redirect, so the clause names where the
// redirect led and, when that is the kind's API, the `url` to write. Not
// escaped: the caller escapes the text it goes into.
FailureText describe_refused_redirect(std::string_view final_address, const WikiAdvice& advice);

}  // namespace vornik

#endif  // VORNIK_SRC_READER_REQUEST_FAILURE_TEXT_H_
