// The steps of the MediaWiki reader, shared inside the module: the walks of
// page batches, the full read and the incremental read (the page step every
// read takes is in mediawiki_page_step.h). Outside the module only
// read_mediawiki (mediawiki_reader.h) is used; the module's tests call these
// directly.
//
// Failures and borrowing are as for every read function (read_item.h): the
// first failure is returned unchanged, items handed before stay handed and
// no mark follows; `client`, `entry` and `emit` are borrowed for the
// duration of the call.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_STEPS_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_STEPS_H_

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/wiki_requests.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_mark.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_settings.h"
#include "src/reader/answer_shape.h"
#include "src/reader/read_item.h"
#include "src/reader/wiki_clock.h"

namespace vornik {

// Where a read of the listing stands at `entry`, for the progress notes:
// "the listing at “{title}”" (the page id without a title).
std::string listing_position(const JsonValue& entry);

// What is done with each page entry of a listing; the walk stops at its
// first failure.
using ListingVisit = std::function<Status(const JsonValue& entry)>;

// What is done after a batch the wiki says is complete, with the members of
// its `continue`: where the next batch starts.
using BatchDone = std::function<Status(const ContinueMembers& next)>;

// A query of pages with their information (prop=revisions|info), walked as
// MediaWiki continues it (mediawiki_continuation.h).
struct PageBatches {
  // The request, continued by the members of the last answer's `continue`
  // (none for the first).
  std::function<std::string(const ContinueMembers&)> address;
  std::span<const std::string_view> continues_with;  // the members it goes on with
  const Shape* shape;                                // of every answer
  // The namespace every entry must be of; empty: not checked.
  std::string_view name_space = {};
  // The `continue` of an earlier walk's answer to start from; empty: the
  // first batch.
  ContinueMembers from = {};
  // When given, called after the entries of every answer that completes its
  // batch (`batchcomplete` true) and continues, once the next address has
  // passed the check of repeated continuations, with the members it goes
  // on with.
  BatchDone after_batch = {};
};

// Every page entry of the walk, in the wiki's order, each handed to `visit`
// once its batch is complete (an answer without `batchcomplete` is followed
// by the rest of its pages' information, merged into them by page id). Fails
// with the first failure of a request, of an answer's shape, of `visit`;
// for an entry of another namespace or a page listed twice in one answer;
// when an answer's continuation repeats
// one already followed (RequestedAddresses) or leads nowhere
// (continuation_of); when an answer of an incomplete batch adds nothing to
// the pages held, or the batch grows past 25,000 pages; and when an
// incomplete batch's last answer has no `continue`.
Status walk_page_batches(WikiRequests& client, const PageBatches& batches,
                         const ListingVisit& visit);

// Every page entry the namespace's listing gives, as walk_page_batches
// walks it, with LISTING_ANSWER and the namespace checked, from `from` on,
// with `after_batch` after each complete batch (PageBatches).
Status walk_listing(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                    const ListingVisit& visit, const ContinueMembers& from = {},
                    const BatchDone& after_batch = {});

// Every page of `name_space`, then a mark (mark_of). After each batch of the
// listing that the wiki says is complete and whose pages were all handed,
// and that is not the last, a resume mark (mediawiki_cursor.h): C and A as
// the final mark's (on a wiki with an empty change list, the wiki's clock
// for both; none without a clock either), and the `continue` that starts
// the next batch. The final mark: C is the time of the
// wiki's newest change (any namespace) asked before the listing, or, when
// the change list is empty, the greatest revision time of all listed
// entries (no mark when no entry has one). The clock is the one `rule`
// names (mediawiki_mark.h).
Status read_all_pages(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                      const Emit& emit, const MarkRule& rule = MarkRule::by_first_answer());

// The rest of the full read `point` resumes: every page of the listing from
// its `continue` on, with a resume mark for the same C and A after each
// complete batch but the last, as read_all_pages writes them; no other mark.
Status read_rest_of_pages(WikiRequests& client, std::string_view wiki, const ResumePoint& point,
                          const Emit& emit);

// What the first request of an incremental read tells: the oldest change
// the wiki still lists, and the wiki's clock when it answered (when the
// machine's clock trusts it).
struct Decision {
  std::optional<std::string> oldest_change;
  RunClock clock;
  std::optional<std::string> told_clock;  // `curtimestamp` as told, trusted or not
};

// Asks the oldest change and the wiki's clock. Fails with the request's
// failure, or for a time not of the wiki's form (wiki_time_at).
Result<Decision> ask_decision(WikiRequests& client, std::string_view wiki);

// What a run given `cursor` reads, decided as read_mediawiki decides it:
// every page (no cursor, one not of this wiki's times, one ahead of the
// wiki's clock, or a change list that no longer reaches back to it; `note`
// then says why, but for a run without a cursor), or the changes since
// `start`, after the rest of a full read when the cursor is a resume point
// (mediawiki_cursor.h). `decision` is the answer of the run's first request,
// when the plan needed it. Fails as ask_decision does, and for a resume point
// of another namespace than `settings.name_space` or whose continuation a
// listing of pages does not take (no `gapcontinue`, or another member than
// it and `continue`).
struct ReadPlan {
  enum class Why { no_cursor, foreign_cursor, cursor_ahead, change_list_short, changes, resume };
  Why why = Why::no_cursor;
  bool incremental = false;
  std::optional<FailureText> note;
  std::optional<MediaWikiCursor> last;  // the cursor's times, when it has them
  std::optional<Decision> decision;
  std::string start;  // where the change list starts
  // A full read to resume before the changes are read (a resume cursor).
  std::optional<ResumePoint> resume;
};
Result<ReadPlan> plan_read(WikiRequests& client, const MediaWikiSettings& settings,
                           const std::optional<std::string>& cursor);

// What an incremental read of the change list and the move log found.
struct ChangesRead {
  std::string newest;              // newest change time of the namespace
  std::set<std::string> acted_on;  // ids of the pages read or deleted
};

// Walks the change list of `name_space` from `start` on, then the move log
// of every namespace from `start` on (pages moved into `name_space`, and the
// redirects moves left in it), and acts once per page (a page, or a deletion
// when the wiki reports it missing or in another namespace). `start` is the
// cursor's changes time, or the second after it once that second has
// settled. Hands no mark: `newest` is the newest change time of
// `name_space` seen (at least `cursor`).
Result<ChangesRead> read_changes(WikiRequests& client, std::string_view wiki,
                                 std::string_view name_space, std::string_view cursor,
                                 std::string_view start, const Emit& emit);

// The pages re-rendered since `anchor` without a change of their own (a
// template or module they show was edited, and the wiki's job queue has
// rendered them again): walks the namespace's listing and reads again every
// page whose `touched` is at or after `anchor` (an entry without `touched`
// is read too) and that is not in `acted_on`. Fails as walk_listing does,
// and for a `touched` not of the wiki's form.
Status read_rerendered_pages(WikiRequests& client, std::string_view wiki,
                             std::string_view name_space, std::string_view anchor,
                             const std::set<std::string>& acted_on, const Emit& emit);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_STEPS_H_
