// The MediaWiki reader: one namespace of a wiki, read through its api.php.
// What a read hands, in which order, and when it fails is the readers'
// contract (src/reader/read_item.h); what is MediaWiki's is here.
//
// Without a cursor every page of the namespace is read (the allpages
// generator, then one parse request per page). With a cursor the wiki's change
// list and its move log are walked forward from it, and only pages that
// changed are read again or reported gone; then, unless switched off, the
// namespace's listing is walked once more for the pages re-rendered since the
// last run (a template they show was edited) and those are read again. The
// cursor's form is described in mediawiki_cursor.h.
//
// Its own failures: an answer carrying the wiki's own `error` (a refused
// read, a namespace the wiki does not know) and an answer about another page
// than the asked one. The one error passed over is a parse answer saying the
// page is gone (deleted between its listing and its parse): the change list
// tells of the deletion, which the next run hands. The failures that pass
// (mediawiki_transient.h) are asked again by the client, which the reader gives
// its rules (and `maxlag`).
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/mediawiki/mediawiki_settings.h"
#include "src/reader/read_item.h"

namespace vornik {

// The namespace `settings` names, at `settings.url` (api.php is appended).
// A cursor is unusable when the change list starts after it, when it is not
// one of the wiki's times (mediawiki_cursor.h), or when it lies more than an
// hour ahead of the run's bound. Every read asks the wiki's clock A with its
// first request; A counts when it lies within a day of the machine's clock
// (wiki_clock.h). The bound is A, else the machine's clock then: a mark's
// changes time C never passes it. The mark is "C|A" when the read has A
// (whatever `settings.rerenders` says), a plain C otherwise.
// Once the cursor's anchor lies an hour after its changes time, the change
// list and the move log start a second after that time.
Result<ReadOutcome> read_mediawiki(WikiRequests& client, const MediaWikiSettings& settings,
                                   const std::optional<std::string>& cursor, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_READER_H_
