// The check that an answer lists only the namespace asked: MediaWiki lists
// only that one, so an entry of another is not the wiki's answer, and handed
// or deleted it would put another namespace's page into the host's corpus.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_NAMESPACE_CHECK_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_NAMESPACE_CHECK_H_

#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"

namespace vornik {

// Fails when a page entry of a listing answer (at "/query/pages") is of
// another namespace than `name_space`, the one asked: MediaWiki lists only
// the namespace asked, so such an answer is not the wiki's. The text names
// the shown `address` and the entry's `ns` member. An entry without `ns`
// passes.
Status check_listed_namespaces(const WikiRequests& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space);

// The same for the rows of a change list asked with rcnamespace (at
// `query.recentchanges`). A row whose action is hidden has no `ns`, and
// passes.
Status check_change_namespaces(const WikiRequests& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_NAMESPACE_CHECK_H_
