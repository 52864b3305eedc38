// What Confluence's reader knows about its REST API for the texts of its
// requests' failures (src/reader/request_failure_text.h): a site's `url`
// is the address before /rest, and a 404 either names no such space (then
// `space`, and whether the credential may read it, is what to check) or
// says that `url` is not the address before /rest.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_ADVICE_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_ADVICE_H_

#include <optional>
#include <string>
#include <string_view>

#include "src/reader/request_failure_text.h"

namespace vornik {

// The address before "/rest/api/", for an address of the REST API (cut
// before its first "?"); nothing for any other address.
std::optional<std::string> confluence_url_for(std::string_view address);

extern const WikiAdvice CONFLUENCE_ADVICE;

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_ADVICE_H_
