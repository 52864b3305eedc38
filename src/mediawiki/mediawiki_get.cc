/*
 * Fetches one api.php answer and hands it on only when it carries no error and fits the shape.
 */
#include "src/mediawiki/mediawiki_get.h"

#include <utility>

#include "src/mediawiki/mediawiki_advice.h"
#include "src/mediawiki/mediawiki_refusal.h"
#include "src/reader/wiki_get.h"

namespace vornik {

Result<JsonValue> get_api_answer(WikiRequests& client, std::string_view address,
                                 const Shape& shape) {
  TRY_ASSIGN(JsonAnswer answer, get_wiki_object(client, address, MEDIAWIKI_ADVICE));
  // Looked for before the shape, so a refusal is reported as one, not as a misshapen answer.
  if (std::optional<ApiError> error = api_error(answer.json)) {
    return refusal_failure(client, address, *error, answer.redirected_to);
  }
  TRY(check_shape(answer.json, shape, shown_address(client, address)));
  return std::move(answer.json);
}

}  // namespace vornik
