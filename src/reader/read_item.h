// What a wiki reader hands over, and what it returns. A reader builds each
// ReadItem and passes it by value to the Emit callback, which writes one
// message before it returns; the reader keeps nothing of it.
#ifndef VORNIK_SRC_READER_READ_ITEM_H_
#define VORNIK_SRC_READER_READ_ITEM_H_

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/result.h"

namespace vornik {

// One page as a reader found it.
struct PageItem {
  std::string address;                   // the wiki's page id
  std::optional<std::string> title;      // as the wiki gave it
  std::string body;                      // rendered HTML
  std::optional<std::string> timestamp;  // any form normalize_timestamp reads
  std::optional<std::string> url;        // the page's web address
};

struct DeleteItem {
  std::string address;
};

struct MarkItem {
  std::string cursor;
};

using ReadItem = std::variant<PageItem, DeleteItem, MarkItem>;

// A reader's result on success. The note, if any, is printed on standard
// error before `done`; complete is true when every page was handed this run.
struct ReadOutcome {
  std::optional<std::string> note;
  bool complete = false;
};

// The hand-over callback. Fails only when the message cannot be written; a
// reader stops at the first failure and returns that same text.
using Emit = std::function<Status(ReadItem)>;

// What every wiki kind's read function promises; its own header says only
// what is its kind's (which requests, the cursor's form, its own failures).
//
//   Result<ReadOutcome> read_KIND(WikiRequests& client, const KINDSettings& settings,
//                                 const std::optional<std::string>& cursor,
//                                 const Emit& emit);
//
// Borrowed: `client` and `emit` for the duration of the call, the other
// arguments are read during it only; nothing is kept after it returns. The
// reader gives `client` its rules (which failures pass and are asked again)
// before its first request, and the client keeps them. Requests go one after
// another; a reader keeps only the answer it is working on (and what a cut
// answer leaves to complete), so that its memory does not grow with the
// number of pages.
//
// What it hands, in order: each page (PageItem) and each deletion
// (DeleteItem) goes to `emit` the moment it is read, in the order the wiki's
// answers give them; a page that changes again while the read runs may be
// handed again, the later hand-over being the current one. A mark
// (MarkItem), at most one, comes last, after every page and deletion of the
// read: its cursor makes the next run read only what changed after it, and
// never passes the wiki's clock (when the wiki's clock is known and trusted:
// wiki_clock.h). No mark is handed when the read saw no time to put in it.
//
// Without a cursor every page is read: complete true, no note. With one, the
// pages changed or deleted since it are read: complete false, no note;
// unless the cursor cannot be used (such as one not of the kind's form, or
// more than an hour ahead of the wiki's clock), and then every page is read
// instead: complete true, with a note saying why. `complete` true tells the
// host that every page of the corpus was handed this run, so that it may
// drop the pages not handed.
//
// Fails at the first failure, which ends the read and is returned
// unchanged: a request that failed (after the client asked again what
// passes), an answer of another shape than its request returns
// (answer_shape.h), a continuation or next link that repeats an address
// the read has asked (requested_addresses.h), the kind's own failures, or a
// failure of `emit`. What was handed before stays handed, but no mark is
// handed after a failure, so the next run starts again from the old cursor.

}  // namespace vornik

#endif  // VORNIK_SRC_READER_READ_ITEM_H_
