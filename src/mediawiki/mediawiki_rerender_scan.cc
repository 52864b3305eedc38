// The re-render scan of an incremental read. Editing a template (or a Lua
// module) changes the text of every page that shows it, but those pages get
// no revision and no change of their own: only their `touched` time moves,
// when the wiki's job queue renders them again. The listing gives `touched`
// for 500 pages a request, so one walk of it finds them.

#include "base/json/json_path.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_page_step.h"
#include "src/mediawiki/mediawiki_steps.h"

namespace vornik {

Status read_rerendered_pages(WikiRequests& client, std::string_view wiki,
                             std::string_view name_space, std::string_view anchor,
                             const std::set<std::string>& acted_on, const Emit& emit) {
  return walk_listing(client, wiki, name_space, [&](const JsonValue& entry) -> Status {
    std::optional<std::string> page_id = id_at(entry, "pageid");
    client.position().where = listing_position(entry);
    if (!page_id || acted_on.count(*page_id) != 0) return {};
    TRY_ASSIGN(std::optional<std::string> touched, wiki_time_at(entry, "touched"));
    // Touched before the anchor: the last run read the page after that.
    if (touched && *touched < anchor) return {};
    TRY_ASSIGN(std::optional<std::string> timestamp, wiki_time_at(entry, "revisions.0.timestamp"));
    return read_one_page(client, wiki, entry, timestamp, emit);
  });
}

}  // namespace vornik
