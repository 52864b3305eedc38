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
#include "src/mediawiki/mediawiki_continuation.h"
#include "src/mediawiki/mediawiki_get.h"
#include "src/mediawiki/mediawiki_namespace_check.h"
#include "src/mediawiki/mediawiki_page_step.h"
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

Status flush_queued(WikiRequests& client, std::string_view wiki, ChangeWalk& walk,
                    const Emit& emit);

// Works through one list answer, entry by entry, until a step fails; then
// acts on the pages still queued, so that every page an answer names is
// handed before the next answer is asked.
template <typename Step>
Status walk_answer(WikiRequests& client, std::string_view wiki, const JsonArray& entries,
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

Failure asked_page_not_listed(const WikiRequests& client, std::string_view address,
                              std::string_view page_id) {
  return Failure{shown_address(client, address) +
                 ": the wiki's answer does not list the asked page " + std::string(page_id)};
}

// The pages `page_ids` joined as api.php takes several: "1|2|3".
std::string joined_ids(const std::vector<std::string>& page_ids) {
  std::string ids;
  for (const std::string& page_id : page_ids) {
    if (!ids.empty()) ids += '|';
    ids += page_id;
  }
  return ids;
}

// Hands what each changed page of `page_ids` is now, in that order: a
// deletion when the wiki reports it missing or in another namespace (moved
// out of the corpus), otherwise the page itself. Deletion log entries come
// here too: their log type also covers undeletions ("restore") and revision
// deletions, after which the page still exists, so only the wiki's current
// answer can tell whether it is gone. One request asks them all; the wiki
// lists them in page-id order, not in the order asked.
Status read_changed_pages(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                          const std::vector<std::string>& page_ids, const Emit& emit) {
  std::string ids = joined_ids(page_ids);
  std::map<std::string, JsonValue> listed;
  PageBatches batches{
      [&](const ContinueMembers& members) { return page_info_address(wiki, ids, members); },
      PAGE_INFO_CONTINUES, &PAGE_INFO_ANSWER};
  TRY(walk_page_batches(client, batches, [&](const JsonValue& page) -> Status {
    if (std::optional<std::string> id = id_at(page, "pageid")) listed.emplace(*id, page);
    return {};
  }));
  for (const std::string& page_id : page_ids) {
    // Only the asked page is acted on; without it, the change would be
    // passed over while the mark moves past it.
    auto found = listed.find(page_id);
    if (found == listed.end()) {
      return asked_page_not_listed(client, page_info_address(wiki, ids), page_id);
    }
    const JsonValue& page = found->second;
    // `"missing": false` is a page that exists.
    const JsonValue* missing = member(page, "missing");
    if (missing != nullptr && missing->if_bool() != nullptr && *missing->if_bool()) {
      TRY(emit(DeleteItem{page_id}));
      continue;
    }
    std::optional<std::string> page_space = id_at(page, "ns");
    if (page_space && *page_space != name_space) {
      TRY(emit(DeleteItem{page_id}));
      continue;
    }
    TRY_ASSIGN(std::optional<std::string> timestamp, wiki_time_at(page, "revisions.0.timestamp"));
    TRY(read_one_page(client, wiki, page, timestamp, emit));
  }
  return {};
}

// Asks the page information of the pages queued so far, and acts on them.
Status flush_queued(WikiRequests& client, std::string_view wiki, ChangeWalk& walk,
                    const Emit& emit) {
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
Status read_page_once(WikiRequests& client, std::string_view wiki,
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
Status read_change(WikiRequests& client, std::string_view wiki, const JsonValue& change,
                   ChangeWalk& walk, const Emit& emit) {
  TRY_ASSIGN(std::optional<std::string> timestamp, wiki_time_at(change, "timestamp"));
  // Every listed change moves the mark, also those passed over below.
  if (timestamp && *timestamp > walk.newest) walk.newest = *timestamp;
  if (timestamp) client.position().where = "the change list at " + *timestamp;
  if (text_at(change, "logtype") == "move") {
    if (std::optional<std::string> log_id = id_at(change, "logid")) {
      walk.moves_listed.insert(*log_id);
    }
  }
  return read_page_once(client, wiki, id_at(change, "pageid"), timestamp, walk, emit);
}

// One entry of the move log. The change list of the namespace does not tell
// of a page moved into it (the move is listed under the old title's
// namespace), nor of the redirect a move leaves at the old title (a new page
// without a change of its own).
Status read_move(WikiRequests& client, std::string_view wiki, const JsonValue& move,
                 ChangeWalk& walk, const Emit& emit) {
  std::optional<std::string> time = text_at(move, "timestamp");
  if (time) client.position().where = "the move log at " + *time;
  // A move within the namespace is in its change list too, and the moved
  // page was read for it there.
  std::optional<std::string> log_id = id_at(move, "logid");
  bool moved_page_read = log_id && walk.moves_listed.count(*log_id) != 0;
  if (id_at(move, "params.target_ns") == walk.name_space && !moved_page_read) {
    TRY(read_page_once(client, wiki, id_at(move, "logpage"), time, walk, emit));
  }
  if (id_at(move, "ns") == walk.name_space) {
    // `pageid` is the page now at the old title, or 0 when none was left.
    return read_page_once(client, wiki, id_at(move, "pageid"), time, walk, emit);
  }
  return {};
}

// The moves since the cursor, in all namespaces. Their times never move the
// mark: the mark comes from the namespace's own change list, which a later
// run walks again from there.
Status read_moves(WikiRequests& client, std::string_view wiki, std::string_view start,
                  ChangeWalk& walk, const Emit& emit) {
  RequestedAddresses asked;
  ContinueMembers went_on;
  for (;;) {
    std::string address = move_log_address(wiki, start, went_on);
    TRY(asked.check(client, address, shown_members(went_on)));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, MOVE_LOG_ANSWER));
    const JsonArray& moves = query_list(answer, "logevents");
    TRY(walk_answer(client, wiki, moves, walk, emit, [&](const JsonValue& move) {
      return read_move(client, wiki, move, walk, emit);
    }));
    TRY_ASSIGN(std::optional<ContinueMembers> next,
               continuation_of(client, address, answer, MOVE_LOG_CONTINUES));
    if (!next) return {};
    went_on = std::move(*next);
  }
}

// The namespace's change list from `start` on, as the wiki continues it: a
// batch is followed while its answer has `continue` (a full batch, and also
// a short one the wiki's result-size limit cut), and only an answer without
// it ends the list.
Status read_change_batches(WikiRequests& client, std::string_view wiki, std::string_view start,
                           ChangeWalk& walk, const Emit& emit) {
  RequestedAddresses asked;
  ContinueMembers went_on;
  for (;;) {
    std::string address = changes_address(wiki, walk.name_space, start, went_on);
    TRY(asked.check(client, address, shown_members(went_on)));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, CHANGES_ANSWER));
    TRY(check_change_namespaces(client, address, answer, walk.name_space));
    const JsonArray& changes = query_list(answer, "recentchanges");
    TRY(walk_answer(client, wiki, changes, walk, emit, [&](const JsonValue& change) {
      return read_change(client, wiki, change, walk, emit);
    }));
    TRY_ASSIGN(std::optional<ContinueMembers> next,
               continuation_of(client, address, answer, CHANGES_CONTINUES));
    if (!next) return {};
    went_on = std::move(*next);
  }
}

}  // namespace

Result<ChangesRead> read_changes(WikiRequests& client, std::string_view wiki,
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
