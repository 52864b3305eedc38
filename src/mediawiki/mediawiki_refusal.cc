#include "src/mediawiki/mediawiki_refusal.h"

#include <utility>

#include "base/json/json_path.h"
#include "base/text/redaction.h"
#include "src/mediawiki/mediawiki_advice.h"

namespace vornik {
namespace {

// Codes by which a wiki says the reader may not read: the remedy is a
// credential, not a change of the request.
bool is_permission_error(std::string_view code) {
  return code == "readapidenied" || code == "permissiondenied" || code == "badaccess-groups" ||
         code.starts_with("mwoauth-");
}

// What to do about a refused read. A credential that never went out (left
// behind on a redirect) is the thing to fix before anything about the wiki.
FailureText permission_remedy(const WikiRequests& client,
                              const std::optional<std::string>& redirected_to) {
  if (redirected_to) return "; " + describe_refused_redirect(*redirected_to, MEDIAWIKI_ADVICE);
  if (!client.authorization()) {
    return ". This wiki lets only signed-in users read: give the run a "
           "credential with `token = \"env:NAME\"` and NAME set in the "
           "environment";
  }
  return ". The wiki did not accept the credential of `token`: check its "
         "value, and that the wiki has an extension or a server in front of "
         "it that accepts it (MediaWiki itself reads no Authorization header)";
}

// The wiki reads the cursor as rcstart or lestart: a refused timestamp is
// the run file's, not the wiki's fault.
FailureText describe_refused_cursor() {
  return "; the run file's `cursor` is not a time the wiki reads: write the "
         "cursor of the last `mark` unchanged, or remove `cursor` to read "
         "every page";
}

// A namespace parameter the wiki does not know comes from the run file's
// `space`.
FailureText describe_refused_namespace() {
  return "; check `space`: this wiki has no namespace of that number";
}

}  // namespace

std::optional<ApiError> api_error(const JsonValue& answer) {
  const JsonValue* error = member(answer, "error");
  if (error == nullptr) return std::nullopt;
  ApiError found;
  found.code = text_at(*error, "code").value_or("unknown");
  found.info = text_at(*error, "info").value_or("");
  return found;
}

bool is_vanished_page(const ApiError& error) {
  return error.code == "nosuchpageid" || error.code == "missingtitle";
}

Failure refusal_failure(const WikiRequests& client, std::string_view address, const ApiError& error,
                        const std::optional<std::string>& redirected_to) {
  std::string text = shown_address(client, address);
  text += ": the wiki refused the request: ";
  text += redacted_for_print(error.code, client.secret_forms());
  if (!error.info.empty()) {
    text += " \xE2\x80\x94 ";
    text += redacted_for_print(error.info, client.secret_forms());
  }
  std::string remedy;
  if (is_permission_error(error.code)) {
    remedy = permission_remedy(client, redirected_to);
  } else if (error.code == "badtimestamp") {
    remedy = describe_refused_cursor();
  } else if (error.code == "badvalue" && error.info.find("namespace") != std::string::npos) {
    remedy = describe_refused_namespace();
  }
  if (!remedy.empty()) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    text += redacted_for_print(remedy, client.secret_forms());
  }
  return Failure{std::move(text)};
}

}  // namespace vornik
