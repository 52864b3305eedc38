// The api.php addresses the MediaWiki reader asks. Values from the wiki or
// the cursor (continuation, page id, start time) are encoded with
// encode_query_value; the wiki address and the namespace are inserted as they
// are.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REQUESTS_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REQUESTS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornik {

// Entries per listing request (gaplimit), changes per batch (rclimit) and
// move-log entries per request (lelimit).
inline constexpr std::size_t MEDIAWIKI_BATCH_SIZE = 500;

// One batch of the allpages generator with revision time and page address;
// `continuation` is the previous answer's `continue.gapcontinue`.
std::string all_pages_address(std::string_view wiki, std::string_view name_space,
                              const std::optional<std::string>& continuation);

// The members of a listing answer's `continue`, as name and text, in the
// byte order of their names.
using ContinueMembers = std::vector<std::pair<std::string, std::string>>;

// The listing asked again with every member of an answer's `continue` after
// it (names and values encoded): how a listing cut by the wiki's result-size
// limit goes on with the page information of the same pages (`incontinue`)
// rather than with the next pages.
std::string all_pages_address(std::string_view wiki, std::string_view name_space,
                              const ContinueMembers& continue_members);

// The rendered HTML of one page.
std::string parse_address(std::string_view wiki, std::string_view page_id);

// The single oldest entry of the change list, over all namespaces, and the
// wiki's clock at the moment it answered (`curtimestamp`): the first request
// of an incremental read.
std::string oldest_change_address(std::string_view wiki);

// The single newest entry of the change list, over all namespaces, and the
// wiki's clock (`curtimestamp`): the first request of a full read.
std::string newest_change_address(std::string_view wiki);

// One batch of the move log over all namespaces, oldest first, from `start`
// on (inclusive). `continuation`, when given, is the previous answer's
// `continue.lecontinue`.
std::string move_log_address(std::string_view wiki, std::string_view start,
                             const std::optional<std::string>& continuation = std::nullopt);

// One batch of the change list of a namespace, oldest first, from `start` on
// (inclusive). `continuation`, when given, is the previous answer's
// `continue.rccontinue`: the batch then goes on where that answer stopped.
std::string changes_address(std::string_view wiki, std::string_view name_space,
                            std::string_view start,
                            const std::optional<std::string>& continuation = std::nullopt);

// Page ids per page-information request: the most api.php takes from a
// reader without the `apihighlimits` right (51 or more are refused as
// `toomanyvalues`).
inline constexpr std::size_t PAGE_INFO_BATCH_SIZE = 50;

// Revision time, page address, or `missing`, of the pages `page_ids` (at
// most PAGE_INFO_BATCH_SIZE), with every member of `continue_members` after
// them when an earlier answer for the same pages was cut by the wiki's
// result-size limit.
std::string page_info_address(std::string_view wiki, const std::vector<std::string>& page_ids,
                              const ContinueMembers& continue_members = {});

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REQUESTS_H_
