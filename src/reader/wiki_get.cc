#include "src/reader/wiki_get.h"

#include <utility>

#include "src/reader/error_page_words.h"

namespace vornik {

Result<JsonAnswer> get_wiki_object(WikiRequests& client, std::string_view address,
                                   const WikiAdvice& advice) {
  Result<JsonAnswer, RequestFailure> answer = get_json_object(client, address);
  if (!answer) {
    return request_failure_text(
        with_error_page_words(std::move(answer).failure(), client.secret_forms()), advice);
  }
  // Only a run without a credential gets here after a redirect (one with a
  // credential fails on it): it works, at twice the requests.
  if (answer->redirected_to && client.first_redirect_note()) {
    client.note(
        describe_redirected_url(shown_address(client, address), *answer->redirected_to, advice));
  }
  return std::move(answer).value();
}

}  // namespace vornik
