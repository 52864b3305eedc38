// The page step every read of the MediaWiki reader takes for a page it
// hands: the page's rendered HTML and the time of the revision rendered.
// Failures and borrowing are as for every step (mediawiki_steps.h).
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_PAGE_STEP_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_PAGE_STEP_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/reader/read_item.h"

namespace vornik {

// Fetches the rendered HTML of one listing entry and hands it as a page.
// An entry without `pageid`, or whose page the wiki no longer has
// (`nosuchpageid`, `missingtitle`), is passed over without any item. A parse
// answer without a text `parse.text` fails: passed over, the page would be
// dropped by a host at the next complete read; so does one of another shape
// (PARSE_ANSWER) or about another page (`parse.pageid`, when the wiki gives
// it, is not the asked id). When the parse rendered another revision than the
// entry lists (`revid`, when both give it: the page was edited since its
// listing), the time of the revision rendered is asked and handed, so that
// a doc's time is that of its text; a revision the wiki has deleted since
// passes the page over, and an answer that does not list it, or lists it
// as another page's, fails. `entry` is borrowed for the call.
Status read_one_page(WikiRequests& client, std::string_view wiki, const JsonValue& entry,
                     const std::optional<std::string>& timestamp, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_PAGE_STEP_H_
