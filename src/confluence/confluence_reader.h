// Reads the pages of one Confluence space through the REST content API.
// What a read hands, in which order, and when it fails is the readers'
// contract (src/reader/read_item.h); what is Confluence's is below.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_READER_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_READER_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "src/confluence/confluence_address.h"
#include "src/confluence/confluence_settings.h"
#include "src/http/wiki_requests.h"
#include "src/reader/read_item.h"

namespace vornik {

// The space `settings` names, at `settings.url`, read as every reader reads
// (read_item.h). The kind's own:
//   - the full read lists the space; the incremental read is a CQL search for
//     the pages modified since a day before the cursor (confluence_address.h);
//     either follows `_links.next` until an answer has none;
//   - the mark is the newest normalised modification time seen (of a
//     four-digit year), capped at the wiki's clock: the Date header of the
//     first answer, when it lies within a day of the machine's clock, else
//     the machine's clock then (wiki_clock.h);
//   - a cursor is unusable when it is not a time the reader reads
//     (cursor_time) or lies more than an hour ahead of that bound;
//   - it fails also for an element of a list without `id` or
//     `body.view.value` (confluence_shapes.h), for a next link that leads
//     away from the wiki or out of its REST API (next_page_address) or asks
//     for other content than the first request, and for a result of another
//     space (confluence_asked.h);
//   - a whole space's listing that saw no time hands no mark.
Result<ReadOutcome> read_confluence(WikiRequests& client, const ConfluenceSettings& settings,
                                    const std::optional<std::string>& cursor, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_READER_H_
