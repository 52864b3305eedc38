// The request every reader makes of its wiki: a JSON object, a failure told
// in the words of the reader's kind.
#ifndef VORNIK_SRC_READER_WIKI_GET_H_
#define VORNIK_SRC_READER_WIKI_GET_H_

#include <string_view>

#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/reader/request_failure_text.h"

namespace vornik {

// get_json_object, its failures told in the words of the kind `advice`
// belongs to (request_failure_text), a 404's HTML page quoted by its words
// (error_page_words.h); the first answer of the run that came
// after a redirect is noted once (describe_redirected_url). Borrows its
// arguments for the call only.
Result<JsonAnswer> get_wiki_object(WikiRequests& client, std::string_view address,
                                   const WikiAdvice& advice);

}  // namespace vornik

#endif  // VORNIK_SRC_READER_WIKI_GET_H_
