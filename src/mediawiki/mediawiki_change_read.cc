// The incremental read: the wiki's change list, walked forward from a cursor,
// then the move log of every namespace since the same cursor.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json_path.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_pending_pages.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/reader/requested_addresses.h"

namespace vornik {

namespace {

// When a page was acted on in this run: the list answer it came from
// (numbered from 1 in the order asked) and the newest time that answer
// listed.
struct Acted {
  int answer = 0;
  std::string horizon;
};

struct ChangeWalk {
  std::string_view name_space;
  std::string newest;                  // greatest change time seen, starts at cursor
  std::map<std::string, Acted> seen;   // page ids already acted on in this run
  int answer = 0;                      // the list answer being worked through
  std::string answer_newest;           // the newest time that answer lists
  std::set<std::string> moves_listed;  // log ids of moves the change list held
  // Pages of the answer being worked through, in the order acted on, whose
  // information is asked together: one request per PAGE_INFO_BATCH_SIZE
  // changed pages rather than one a page.
  std::vector<std::string> queued;
};

Status flush_queued(HttpClient& client, std::string_view wiki, ChangeWalk& walk, const Emit& emit);

// Works through one list answer, entry by entry, until a step fails; then
// acts on the pages still queued, so that every page an answer names is
// handed before the next answer is asked.
template <typename Step>
Status walk_answer(HttpClient& client, std::string_view wiki, const JsonArray& entries,
                   ChangeWalk& walk, const Emit& emit, Step step) {
  ++walk.answer;
  walk.answer_newest.clear();
  for (const JsonValue& entry : entries) {
    std::optional<std::string> time = text_at(entry, "timestamp");
    if (time && *time > walk.answer_newest) walk.answer_newest = *time;
  }
  for (const JsonValue& entry : entries) TRY(step(entry));
  return flush_queued(client, wiki, walk, emit);
}

Failure asked_page_not_listed(const HttpClient& client, std::string_view address,
                              std::string_view page_id) {
  return Failure{shown_address(client, address) +
                 ": the wiki's answer does not list the asked page " + std::string(page_id)};
}

// Whether an answer is the last one of its batch: MediaWiki goes on in
// `continue` while the batch's page information is not complete.
bool goes_on(const JsonValue& answer) { return member(answer, "continue") != nullptr; }

// The page information of `page_ids`, merged by page id over every answer
// of the batch: an answer cut by the wiki's result-size limit goes on in
// `continue` with the members the pages past the cut lack. `address` is
// set to the batch's first address, which failures name.
Result<PendingPages> ask_page_information(HttpClient& client, std::string_view wiki,
                                          const std::vector<std::string>& page_ids,
                                          std::string& address) {
  RequestedAddresses asked;
  PendingPages pages;
  address = page_info_address(wiki, page_ids);
  std::string next = address;
  std::string went_on_with;
  for (;;) {
    TRY(asked.check(client, next, went_on_with));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, next, PAGE_INFO_ANSWER));
    for (const JsonValue* listed : listed_pages(answer)) pages.add(*listed);
    if (!goes_on(answer)) return pages;
    ContinueMembers members = continue_members(answer);
    next = page_info_address(wiki, page_ids, members);
    went_on_with = shown_members(members);
  }
}

// Hands what each changed page of `page_ids` is now, in that order: a
// deletion when the wiki reports it missing or in another namespace (moved
// out of the corpus), otherwise the page itself. Deletion log entries come
// here too: their log type also covers undeletions ("restore") and revision
// deletions, after which the page still exists, so only the wiki's current
// answer can tell whether it is gone. The wiki answers in page-id order, not
// in the order asked.
Status read_changed_pages(HttpClient& client, std::string_view wiki, std::string_view name_space,
                          const std::vector<std::string>& page_ids, const Emit& emit) {
  std::string address;
  TRY_ASSIGN(PendingPages pages, ask_page_information(client, wiki, page_ids, address));
  for (const std::string& page_id : page_ids) {
    // Only the asked page is acted on; without it, the change would be
    // passed over while the mark moves past it.
    const JsonValue* page = pages.find(page_id);
    if (page == nullptr) return asked_page_not_listed(client, address, page_id);
    // `"missing": false` is a page that exists.
    const JsonValue* missing = member(*page, "missing");
    if (missing != nullptr && missing->if_bool() != nullptr && *missing->if_bool()) {
      TRY(emit(DeleteItem{page_id}));
      continue;
    }
    std::optional<std::string> page_space = text_at(*page, "ns");
    if (page_space && *page_space != name_space) {
      TRY(emit(DeleteItem{page_id}));
      continue;
    }
    TRY(read_one_page(client, wiki, *page, text_at(*page, "revisions.0.timestamp"), emit));
  }
  return {};
}

// Asks the page information of the pages queued so far, and acts on them.
Status flush_queued(HttpClient& client, std::string_view wiki, ChangeWalk& walk, const Emit& emit) {
  if (walk.queued.empty()) return {};
  std::vector<std::string> page_ids = std::move(walk.queued);
  walk.queued.clear();
  return read_changed_pages(client, wiki, walk.name_space, page_ids, emit);
}

// Acts on a page once per run, unless a later answer lists a change of it at
// or after the newest time of the answer it was acted from: that change may
// have come after the page was read (a long read on a busy wiki), and the
// mark would pass it for good, so the page is read again. Within one answer,
// and for the changes a batch repeats from the one before, a page is read
// once.
Status read_page_once(HttpClient& client, std::string_view wiki,
                      const std::optional<std::string>& page_id,
                      const std::optional<std::string>& time, ChangeWalk& walk, const Emit& emit) {
  if (!page_id || *page_id == "0") return {};
  auto found = walk.seen.find(*page_id);
  if (found != walk.seen.end()) {
    bool changed_since =
        found->second.answer < walk.answer && time && *time >= found->second.horizon;
    if (!changed_since) return {};
  }
  walk.seen[*page_id] = Acted{walk.answer, walk.answer_newest};
  walk.queued.push_back(*page_id);
  if (walk.queued.size() < PAGE_INFO_BATCH_SIZE) return {};
  return flush_queued(client, wiki, walk, emit);
}

// Acts on one change of a batch.
Status read_change(HttpClient& client, std::string_view wiki, const JsonValue& change,
                   ChangeWalk& walk, const Emit& emit) {
  TRY_ASSIGN(std::optional<std::string> timestamp, wiki_time_at(change, "timestamp"));
  // Every listed change moves the mark, also those passed over below.
  if (timestamp && *timestamp > walk.newest) walk.newest = *timestamp;
  if (text_at(change, "logtype") == "move") {
    if (std::optional<std::string> log_id = text_at(change, "logid")) {
      walk.moves_listed.insert(*log_id);
    }
  }
  return read_page_once(client, wiki, text_at(change, "pageid"), timestamp, walk, emit);
}

// One entry of the move log. The change list of the namespace does not tell
// of a page moved into it (the move is listed under the old title's
// namespace), nor of the redirect a move leaves at the old title (a new page
// without a change of its own).
Status read_move(HttpClient& client, std::string_view wiki, const JsonValue& move, ChangeWalk& walk,
                 const Emit& emit) {
  std::optional<std::string> time = text_at(move, "timestamp");
  // A move within the namespace is in its change list too, and the moved
  // page was read for it there.
  std::optional<std::string> log_id = text_at(move, "logid");
  bool moved_page_read = log_id && walk.moves_listed.count(*log_id) != 0;
  if (text_at(move, "params.target_ns") == walk.name_space && !moved_page_read) {
    TRY(read_page_once(client, wiki, text_at(move, "logpage"), time, walk, emit));
  }
  if (text_at(move, "ns") == walk.name_space) {
    // `pageid` is the page now at the old title, or 0 when none was left.
    return read_page_once(client, wiki, text_at(move, "pageid"), time, walk, emit);
  }
  return {};
}

// The moves since the cursor, in all namespaces. Their times never move the
// mark: the mark comes from the namespace's own change list, which a later
// run walks again from there.
Status read_moves(HttpClient& client, std::string_view wiki, std::string_view start,
                  ChangeWalk& walk, const Emit& emit) {
  RequestedAddresses asked;
  std::optional<std::string> continuation;
  do {
    std::string address = move_log_address(wiki, start, continuation);
    TRY(asked.check(client, address, continuation.value_or("")));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, MOVE_LOG_ANSWER));
    const JsonArray& moves = query_list(answer, "logevents");
    TRY(walk_answer(client, wiki, moves, walk, emit, [&](const JsonValue& move) {
      return read_move(client, wiki, move, walk, emit);
    }));
    continuation = text_at(answer, "continue.lecontinue");
  } while (continuation);
  return {};
}

Status read_change_batches(HttpClient& client, std::string_view wiki, std::string_view first_start,
                           ChangeWalk& walk, const Emit& emit) {
  RequestedAddresses asked;
  std::string start(first_start);
  std::optional<std::string> continuation;
  while (true) {
    std::string address = changes_address(wiki, walk.name_space, start, continuation);
    TRY(asked.check(client, address, continuation.value_or(start)));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, CHANGES_ANSWER));
    const JsonArray& changes = query_list(answer, "recentchanges");
    TRY(walk_answer(client, wiki, changes, walk, emit, [&](const JsonValue& change) {
      return read_change(client, wiki, change, walk, emit);
    }));
    // A short batch is the end of the list.
    if (changes.size() != MEDIAWIKI_BATCH_SIZE) return {};
    // The next batch starts at the newest time of this one (rcstart is
    // inclusive; `seen` reads a page again only when it changed at or after
    // the time this batch ended with).
    if (walk.newest != start) {
      start = walk.newest;
      continuation.reset();
      continue;
    }
    // A full batch stamped entirely at its start time (a bulk import, many
    // changes in one second): a later start cannot get past them, and ending
    // here would leave the rest of that second unread on every later run
    // too. Go on where the wiki's own continuation points instead.
    continuation = text_at(answer, "continue.rccontinue");
    if (!continuation) return {};
  }
}

}  // namespace

Result<ChangesRead> read_changes(HttpClient& client, std::string_view wiki,
                                 std::string_view name_space, std::string_view cursor,
                                 std::string_view start, const Emit& emit) {
  ChangeWalk walk{name_space, std::string(cursor), {}, 0, {}, {}, {}};
  TRY(read_change_batches(client, wiki, start, walk, emit));
  TRY(read_moves(client, wiki, start, walk, emit));
  ChangesRead read;
  read.newest = std::move(walk.newest);
  for (auto& [page_id, acted] : walk.seen) read.acted_on.insert(page_id);
  return read;
}

}  // namespace vornik
