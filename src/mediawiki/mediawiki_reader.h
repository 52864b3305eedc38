// The MediaWiki reader: one namespace of a wiki, read through its api.php.
//
// Without a cursor every page of the namespace is read (the allpages
// generator, then one parse request per page). With a cursor the wiki's change
// list is walked forward from it, and only pages that changed are read again
// or reported gone; then, unless switched off, the namespace's listing is
// walked once more for the pages re-rendered since the last run (a template
// they show was edited) and those are read again. When the change list no
// longer reaches back to the cursor, every page is read instead and the
// outcome carries a note saying so. The cursor's form is described in
// mediawiki_cursor.h.
//
// Requests are strictly one after another through `get_json_object`. Every page,
// deletion and the final mark go to `emit` the moment they are found; the
// reader keeps at most one listing or change-list answer at a time.
//
// Failures: any failed request, an answer carrying the wiki's own `error`
// (a refused read, a namespace the wiki does not know), an answer of another
// shape than its request returns (mediawiki_shapes.h), an answer about
// another page than the asked one, or a failure of `emit` ends the read at
// once and is
// returned unchanged. The one error passed over is a parse answer saying the
// page is gone (deleted between its listing and its parse). Items handed
// before stay handed, but no mark is handed, so the next run repeats the work
// from the same cursor.
//
// Passing failures (mediawiki_passing.h) are asked again by the client, which
// the reader gives its rules (and `maxlag`) before its first request.
//
// Borrowed: `client` and `emit` for the duration of the call only; nothing is
// kept after it returns, but the client keeps the reader's rules.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_settings.h"
#include "src/reader/read_item.h"

namespace vornik {

// The namespace `settings` names, at `settings.url` (api.php is appended).
// Without a cursor: a full read, no note, complete true. With one: the
// incremental read (complete false, no note), or a full read with a note and
// complete true when the change list starts after the cursor, when the
// cursor is not one of the wiki's times (mediawiki_cursor.h), or when it lies
// more than an hour ahead of the wiki's clock. Every read asks the wiki's
// clock A with its first request; A counts when it lies within a day of the
// machine's clock (wiki_clock.h). A mark's changes time never passes A; the
// mark is "C|A" when the read has A and `settings.rerenders` is read, a plain
// C otherwise. Once the cursor's anchor lies an hour after its changes time,
// the change list and the move log start a second after that time.
Result<ReadOutcome> read_mediawiki(HttpClient& client, const MediaWikiSettings& settings,
                                   const std::optional<std::string>& cursor, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_
