// How every walk over api.php answers goes on, as MediaWiki's own API
// continuation defines it: an answer that has `continue` is followed by the
// same request with every member of that `continue` added, and only an
// answer without `continue` ends the walk. `batchcomplete` is only ever
// true; without it the wiki cut the batch by its result-size limit and the
// next answers bring the rest of the same pages' information.
//
// A walk that ends on another sign (a missing `gapcontinue`, an answer that
// only seems complete) leaves out what the wiki meant to send next, and a
// run ending as complete without those pages makes a host remove them.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CONTINUATION_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CONTINUATION_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/mediawiki/mediawiki_requests.h"

namespace vornik {

// The members a request of each walk can go on with (besides `continue`
// itself, which names the modules that are done).
inline constexpr std::string_view LISTING_CONTINUES[] = {"gapcontinue", "incontinue", "rvcontinue"};
inline constexpr std::string_view PAGE_INFO_CONTINUES[] = {"incontinue", "rvcontinue"};
inline constexpr std::string_view CHANGES_CONTINUES[] = {"rccontinue"};
inline constexpr std::string_view MOVE_LOG_CONTINUES[] = {"lecontinue"};

// Whether the answer says its batch is complete: `batchcomplete` is true
// (false or absent: it is not).
bool batch_complete(const JsonValue& answer);

// What to send back after `answer` (whose shape check made `continue`, when
// present, an object of strings): nothing when it has no `continue` (the
// walk is done), else every member of it. Fails, naming the shown
// `address`, when `continue` holds none of `own`, the members this request
// goes on with (an empty `continue` too): sent back, it could not lead
// anywhere the walk has not been. Borrows everything for the call only.
Result<std::optional<ContinueMembers>> continuation_of(const WikiRequests& client,
                                                       std::string_view address,
                                                       const JsonValue& answer,
                                                       std::span<const std::string_view> own);

// "name=value&name=value", for failure texts that quote a continuation.
std::string shown_members(const ContinueMembers& members);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CONTINUATION_H_
