// Reads the pages of one Confluence space through the REST content API.
//
// Without a cursor the whole space is listed; with one, a CQL search asks for
// the pages modified since a day before it (confluence_address.h). Either way
// the answers are followed through `_links.next` until one has none, each
// result is handed to `emit` as a page the moment it is read, and the
// read ends with a mark holding the newest normalised modification time seen
// (of a four-digit year), never past the wiki's clock: the Date header of
// its first answer, when that lies within a day of the machine's clock
// (wiki_clock.h).
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_READER_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_READER_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "src/confluence/confluence_address.h"
#include "src/confluence/confluence_settings.h"
#include "src/http/http_client.h"
#include "src/reader/read_item.h"

namespace vornik {

// The space `settings` names, at `settings.url`. `client` is borrowed for the
// call and used for one request at a time; it keeps the reader's rules
// (the statuses that pass, passing_status) for asking again. The other
// arguments are read during the call only.
//
// Fails with the first failure of a request (get_json_object's text, which
// includes an answer that is not an object), with check_shape's text for an
// answer of another shape than its request returns (confluence_shapes.h: an
// element without `id` or `body.view.value` included), with
// next_page_address's failures, when a next link
// leads back to an address this read has asked (RequestedAddresses), or
// with the first error of `emit`. Pages
// handed before a failure stay handed; no mark is handed then, so the next run
// starts again from the old cursor.
//
// A cursor that is not a time the reader reads (cursor_time), or that lies
// more than an hour ahead of the wiki's clock, reads the whole space, with a
// note saying why. On success the outcome is complete exactly when the whole
// space was listed, and has a note only then. No mark is handed when no time
// was seen in a whole space's listing.
Result<ReadOutcome> read_confluence(HttpClient& client, const ConfluenceSettings& settings,
                                    const std::optional<std::string>& cursor, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_READER_H_
