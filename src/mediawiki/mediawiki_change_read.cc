// The incremental read: the wiki's change list, walked forward from a cursor.

#include <set>
#include <utility>

#include "src/http/json_path.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "src/mediawiki/mediawiki_requests.h"

namespace vornik {

namespace {

// Hands what a changed page is now: a deletion when the wiki reports it
// missing, otherwise the page itself. Deletion log entries come here too:
// their log type also covers undeletions ("restore") and revision deletions,
// after which the page still exists, so only the wiki's current answer can
// tell whether the page is gone.
Status read_changed_page(HttpClient& client, std::string_view wiki,
                         const std::string& page_id, const Emit& emit) {
  Result<JsonValue> answer = get_json(client, page_info_address(wiki, page_id));
  if (!answer) return std::move(answer).failure();
  for (const JsonValue* page : listed_pages(*answer)) {
    if (member(*page, "missing") != nullptr) {
      return emit(DeleteItem{page_id});
    }
    Status step = read_one_page(client, wiki, *page,
                                text_at(*page, "revisions.0.timestamp"), emit);
    if (!step) return step;
  }
  return {};
}

struct ChangeWalk {
  std::string newest;          // greatest change time seen, starts at cursor
  std::set<std::string> seen;  // page ids already acted on in this run
};

// Acts on one change of a batch, at most once per page.
Status read_change(HttpClient& client, std::string_view wiki,
                   const JsonValue& change, ChangeWalk& walk,
                   const Emit& emit) {
  std::optional<std::string> timestamp = text_at(change, "timestamp");
  // Every listed change moves the mark, also those passed over below.
  if (timestamp && *timestamp > walk.newest) walk.newest = *timestamp;
  std::optional<std::string> page_id = text_at(change, "pageid");
  if (!page_id || *page_id == "0") return {};
  if (!walk.seen.insert(*page_id).second) return {};
  return read_changed_page(client, wiki, *page_id, emit);
}

}  // namespace

Status read_recent_changes(HttpClient& client, std::string_view wiki,
                           std::string_view name_space,
                           std::string_view cursor, const Emit& emit) {
  ChangeWalk walk{std::string(cursor), {}};
  std::string start(cursor);
  std::optional<std::string> continuation;
  while (true) {
    Result<JsonValue> answer = get_json(
        client, changes_address(wiki, name_space, start, continuation));
    if (!answer) return std::move(answer).failure();
    Result<const JsonValue*> changes =
        require_path(*answer, "query.recentchanges");
    if (!changes) return std::move(changes).failure();
    const JsonArray* list = (*changes)->if_array();
    if (list == nullptr) {
      return Failure{"the wiki's `recentchanges` is not a list"};
    }
    for (const JsonValue& change : *list) {
      Status step = read_change(client, wiki, change, walk, emit);
      if (!step) return step;
    }
    // A short batch is the end of the list.
    if (list->size() != MEDIAWIKI_BATCH_SIZE) break;
    // The next batch starts at the newest time of this one (rcstart is
    // inclusive; `seen` makes the repeated changes no-ops).
    if (walk.newest != start) {
      start = walk.newest;
      continuation.reset();
      continue;
    }
    // A full batch stamped entirely at its start time (a bulk import, many
    // changes in one second): a later start cannot get past them, and ending
    // here would leave the rest of that second unread on every later run
    // too. Go on where the wiki's own continuation points instead.
    continuation = text_at(*answer, "continue.rccontinue");
    if (!continuation) break;
  }
  return emit(MarkItem{std::move(walk.newest)});
}

}  // namespace vornik
