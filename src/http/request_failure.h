// What went wrong with a request, as facts. The HTTP client knows no wiki:
// it says what happened (no answer, an error status, a web page where JSON
// was expected, ...) and each reader says what that means for its wiki and
// what to do (src/reader/request_failure_text.h). Every text held here is
// already safe to show: the client's credential is redacted from it.
#ifndef VORNIK_SRC_HTTP_REQUEST_FAILURE_H_
#define VORNIK_SRC_HTTP_REQUEST_FAILURE_H_

#include <optional>
#include <string>

#include "src/http/retry.h"

namespace vornik {

enum class RequestFailureKind {
  // No answer came: the address unusable, name resolution, connection, TLS,
  // the time limit, redirects, the size limits (`description` says which).
  transfer,
  // No answer: a TLS request met a port that answered without TLS
  // (`description`: the TLS library's words in brackets, and the proxy that
  // carried the request).
  without_tls,
  // An answer whose status is outside 200-299 (`status`, `excerpt`, `body`).
  error_status,
  // An answer that is not UTF-8 text, whatever its status.
  not_utf8,
  // A 2xx answer that does not read as JSON (`description`: the JSON
  // reader's account).
  not_json,
  // A 2xx answer that is a web page where JSON was expected.
  web_page,
  // Any answer a request with a credential got after redirects: the
  // credential stayed behind, so the answer is not the one asked for.
  credentialed_redirect,
  // A JSON answer that the reader's transient check named a failure that may
  // pass (`description`: its account, cut to NOTE_WHAT_CHARS characters);
  // only given up on because the wiki asked for a longer wait (`later`).
  transient_answer,
  // A JSON answer that is not an object (get_json_object).
  not_object,
};

struct RequestFailure {
  RequestFailureKind kind = RequestFailureKind::transfer;
  // The request's address as failure texts show it (shown_address).
  std::string address;
  // transfer, not_json, transient_answer: what happened, in words of the
  // transport, the JSON reader or the transient check; "" for the others.
  std::string description{};
  // The answer's status; 0 without an answer.
  int status = 0;
  // error_status: the start of the answer, trimmed, cut to ERROR_BODY_CHARS
  // characters and escaped to one line (a 404's HTML page by its words);
  // "" when there is nothing to quote.
  std::string excerpt{};
  // error_status: the whole answer, for a reader that recognises its wiki's
  // own error answers; never shown.
  std::string body{};
  // Where redirects led the request, whole (a reader finds its wiki's
  // address in it), the credential redacted but not yet escaped; nothing
  // without a redirect.
  std::optional<std::string> redirected_to{};
  // Whether the request went out with the client's credential.
  bool credential_sent = false;
  // Set when the wiki asked, with Retry-After, to be asked again later than
  // vornik waits (LONGEST_RETRY_WAIT): the request ended at once.
  std::optional<AskedWait> later{};
};

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_REQUEST_FAILURE_H_
