// The request every step of the MediaWiki reader makes: an api.php answer
// the reader can trust, or the failure that ends the run.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_GET_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_GET_H_

#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/reader/answer_shape.h"

namespace vornik {

// get_wiki_object (src/reader/wiki_get.h) with MediaWiki's advice
// (mediawiki_advice.h), then a refusal_failure (mediawiki_refusal.h) for an
// answer that carries an `error`, then the check of the answer against
// `shape` (mediawiki_shapes.h), whose failures it passes up.
Result<JsonValue> get_api_answer(WikiRequests& client, std::string_view address,
                                 const Shape& shape);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_GET_H_
