// How a failure quotes an error page: a 404 answered with an HTML page (most
// likely the web server's own, not the wiki's) is quoted by its words, so
// that its message shows rather than its markup and style sheets. The HTTP
// client quotes every answer as it came; the words are taken here, above
// it, where the HTML converter may be used.
#ifndef VORNIK_SRC_READER_ERROR_PAGE_WORDS_H_
#define VORNIK_SRC_READER_ERROR_PAGE_WORDS_H_

#include <string>
#include <vector>

#include "src/http/request_failure.h"

namespace vornik {

// The failure with its excerpt made of the page's words when it is a 404
// whose answer is an HTML page; any other failure as it was. `secret_forms`
// (borrowed for the call only) are the client's (HttpClient::secret_forms):
// the body was redacted in its markup already, where white space that the
// words run together still keeps a credential whole; the words are redacted
// again, where markup no longer splits one, then cut to ERROR_BODY_CHARS
// characters and escaped to one line. Cannot fail.
RequestFailure with_error_page_words(RequestFailure failure,
                                     const std::vector<std::string>& secret_forms);

}  // namespace vornik

#endif  // VORNIK_SRC_READER_ERROR_PAGE_WORDS_H_
