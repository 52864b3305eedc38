// What MediaWiki's reader knows about its API for the texts of its
// requests' failures (src/reader/request_failure_text.h): a wiki's `url` is
// the folder that holds api.php, so a 404 of api.php asks whether `url` is
// that folder, and an address redirects led to names the `url` to write.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ADVICE_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ADVICE_H_

#include <optional>
#include <string>
#include <string_view>

#include "src/reader/request_failure_text.h"

namespace vornik {

// The folder that holds api.php, for an address of api.php (cut before its
// first "?"); nothing for any other address.
std::optional<std::string> mediawiki_url_for(std::string_view address);

extern const WikiAdvice MEDIAWIKI_ADVICE;

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ADVICE_H_
