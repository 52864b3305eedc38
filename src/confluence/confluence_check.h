// What `vornik --check` says of a Confluence corpus: the run's first request
// is made, and nothing else is asked of the wiki.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_CHECK_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_CHECK_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "src/confluence/confluence_settings.h"
#include "src/http/wiki_requests.h"

namespace vornik {

// Makes the first request a run given `cursor` would make (the search for
// the pages modified since a day before a cursor that is a time, else the
// space's listing), checks its answer's shape as the run does, and describes
// in lines for a person, each ending in a line feed: the address and the
// space; whether the run would read every page or search for the changes,
// and why; the cursor's time and the wiki's clock (its Date header) against
// the machine's. Fails with the failure a run's first request would end
// with.
Result<std::string> check_confluence(WikiRequests& client, const ConfluenceSettings& settings,
                                     const std::optional<std::string>& cursor);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_CHECK_H_
