// The api.php addresses the MediaWiki reader asks. Values from the wiki or
// the cursor (continuation, page id, start time) are encoded with
// encode_query_value; the wiki address and the namespace are inserted as they
// are.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REQUESTS_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REQUESTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornik {

// Entries per listing request (gaplimit), changes per batch (rclimit) and
// move-log entries per request (lelimit).
inline constexpr std::size_t MEDIAWIKI_BATCH_SIZE = 500;

// The members of an answer's `continue`, as name and text, in the byte
// order of their names: sent back, every one of them, with the next request
// of the same walk.
using ContinueMembers = std::vector<std::pair<std::string, std::string>>;

// One batch of the allpages generator with revision id and time, page
// information and address, continued by `continue_members` (names and
// values encoded) when given: the next pages (`gapcontinue`), or the page
// information of the same pages of a batch cut by the wiki's result-size
// limit (`incontinue`, `rvcontinue`).
std::string all_pages_address(std::string_view wiki, std::string_view name_space,
                              const ContinueMembers& continue_members = {});

// The rendered HTML of one page, with the id of the revision rendered.
std::string parse_address(std::string_view wiki, std::string_view page_id);

// The time of one revision, with the page it belongs to.
std::string revision_time_address(std::string_view wiki, std::string_view revision_id);

// The single oldest entry of the change list, over all namespaces, and the
// wiki's clock at the moment it answered (`curtimestamp`): the first request
// of an incremental read.
std::string oldest_change_address(std::string_view wiki);

// The single newest entry of the change list, over all namespaces, and the
// wiki's clock (`curtimestamp`): the first request of a full read.
std::string newest_change_address(std::string_view wiki);

// One batch of the move log over all namespaces, oldest first, from `start`
// on (inclusive), continued by the previous answer's `continue` members.
std::string move_log_address(std::string_view wiki, std::string_view start,
                             const ContinueMembers& continue_members = {});

// One batch of the change list of a namespace, oldest first, from `start` on
// (inclusive), continued by the previous answer's `continue` members: the
// batch then goes on where that answer stopped.
std::string changes_address(std::string_view wiki, std::string_view name_space,
                            std::string_view start, const ContinueMembers& continue_members = {});

// Page ids per page-information request: the most api.php takes from a
// reader without the `apihighlimits` right (51 or more are refused as
// `toomanyvalues`).
inline constexpr std::size_t PAGE_INFO_BATCH_SIZE = 50;

// Revision id and time, page address, or `missing`, of the pages
// `page_ids` (at most PAGE_INFO_BATCH_SIZE ids joined by "|"), continued by
// the previous answer's `continue` members when the wiki's result-size
// limit cut it.
std::string page_info_address(std::string_view wiki, std::string_view page_ids,
                              const ContinueMembers& continue_members = {});

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_REQUESTS_H_
