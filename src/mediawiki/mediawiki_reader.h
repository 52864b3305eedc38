// The MediaWiki reader: one namespace of a wiki, read through its api.php.
//
// Without a cursor every page of the namespace is read (the allpages
// generator, then one parse request per page). With a cursor the wiki's change
// list is walked forward from it, and only pages that changed are read again
// or reported gone; when the change list no longer reaches back that far,
// every page is read instead and the outcome carries a note saying so.
//
// Requests are strictly one after another through `get_json`. Every page,
// deletion and the final mark go to `emit` the moment they are found; the
// reader keeps at most one listing or change-list answer at a time.
//
// Failures: any failed request, an answer carrying the wiki's own `error`
// (a refused read, a namespace the wiki does not know), a change-list answer
// without a list, or a failure of `emit` ends the read at once and is
// returned unchanged. The one error passed over is a parse answer saying the
// page is gone (deleted between its listing and its parse). Items handed
// before stay handed, but no mark is handed, so the next run repeats the work
// from the same cursor.
//
// Borrowed: `client` and `emit` for the duration of the call only; nothing is
// kept after it returns.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/json_value.h"
#include "protocol/result.h"
#include "src/http/http_client.h"
#include "src/read_item.h"

namespace vornik {

// Entries per listing request (gaplimit) and changes per batch (rclimit).
inline constexpr std::size_t MEDIAWIKI_BATCH_SIZE = 500;
// The namespace read when the corpus names no `space`.
inline constexpr std::string_view DEFAULT_MEDIAWIKI_NAMESPACE = "0";

// `wiki` is the wiki's base address without trailing slashes (api.php is
// appended); `space` is the namespace number as text, used unencoded.
// Without a cursor: a full read, no note, complete true. With one: the
// incremental read (complete false, no note), or a full read with a note and
// complete true when the change list starts after the cursor.
Result<ReadOutcome> read_mediawiki(HttpClient& client, std::string_view wiki,
                                   const std::optional<std::string>& space,
                                   const std::optional<std::string>& cursor,
                                   const Emit& emit);

// Every page of `name_space`, then a mark: the time of the wiki's newest
// change (any namespace) asked before the listing, or, when the change list
// is empty, the greatest revision time of all listed entries (none when no
// entry has one).
Status read_all_pages(HttpClient& client, std::string_view wiki,
                      std::string_view name_space, const Emit& emit);

// Fetches the rendered HTML of one listing entry and hands it as a page.
// An entry without `pageid`, or whose parse answer has no `parse.text`, is
// passed over without any item. `entry` is borrowed for the call.
Status read_one_page(HttpClient& client, std::string_view wiki,
                     const JsonValue& entry,
                     const std::optional<std::string>& timestamp,
                     const Emit& emit);

// Walks the change list of `name_space` from `cursor` on, then the move log
// of every namespace from `cursor` on (pages moved into `name_space`, and the
// redirects moves left in it), acts once per page (a page, or a deletion when
// the wiki reports it missing or in another namespace), and ends with a mark
// holding the newest change time of `name_space` seen (at least the cursor).
Status read_recent_changes(HttpClient& client, std::string_view wiki,
                           std::string_view name_space,
                           std::string_view cursor, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_
