// What `vornik --check` says of a MediaWiki corpus: the run's first request
// is made, and nothing else is asked of the wiki.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CHECK_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CHECK_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/mediawiki/mediawiki_settings.h"

namespace vornik {

// Makes the first request a run given `cursor` would make (the oldest change
// for a cursor of this wiki's times, else the newest change) and describes,
// in lines for a person, each ending in a line feed: the address and the
// namespace; whether the run would read every page or the changes since the
// cursor, and why; the cursor's times, the wiki's clock against the
// machine's, and how far back the change list reaches. Fails with the
// failure a run's first request would end with.
Result<std::string> check_mediawiki(WikiRequests& client, const MediaWikiSettings& settings,
                                    const std::optional<std::string>& cursor);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CHECK_H_
