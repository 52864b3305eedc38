// The entry point: a full read, or the change list when it reaches back to
// the cursor.

#include "src/mediawiki/mediawiki_reader.h"

#include <utility>

#include "src/date/timestamp.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"

namespace vornik {

namespace {

FailureText fallback_note(std::string_view oldest, std::string_view cursor) {
  std::string note = "the wiki's change list goes back only to ";
  note += oldest;
  note += ", and this corpus was last read at ";
  note += cursor;
  note += " \xE2\x80\x94 every page was read instead";
  return note;
}

// What the first request of an incremental read tells: the oldest change
// the wiki still lists, and the wiki's clock when it answered.
struct Decision {
  std::optional<std::string> oldest_change;
  std::optional<std::string> wiki_time;
};

Result<Decision> ask_decision(HttpClient& client, std::string_view wiki, bool with_wiki_time) {
  Result<JsonValue> answer =
      get_api_answer(client, oldest_change_address(wiki, with_wiki_time), FIRST_CHANGE_ANSWER);
  if (!answer) return std::move(answer).failure();
  Result<std::optional<std::string>> oldest = first_change_time(*answer);
  if (!oldest) return std::move(oldest).failure();
  Decision decision;
  decision.oldest_change = std::move(*oldest);
  if (with_wiki_time) {
    Result<std::optional<std::string>> now = wiki_time_at(*answer, "curtimestamp");
    if (!now) return std::move(now).failure();
    decision.wiki_time = std::move(*now);
  }
  return decision;
}

}  // namespace

Result<ReadOutcome> read_mediawiki(HttpClient& client, const MediaWikiSettings& settings,
                                   const std::optional<std::string>& cursor, const Emit& emit) {
  std::string_view wiki = settings.url;
  std::string_view name_space = settings.name_space;
  if (!cursor) {
    Status read = read_all_pages(client, wiki, name_space, emit);
    if (!read) return std::move(read).failure();
    return ReadOutcome{std::nullopt, true};
  }

  MediaWikiCursor last = read_cursor(*cursor);
  bool scan = settings.rerenders == Rerenders::read;
  // The wiki's clock is taken before anything is read, so that a page
  // re-rendered while this run reads has its `touched` at or after it.
  Result<Decision> decision = ask_decision(client, wiki, scan);
  if (!decision) return std::move(decision).failure();
  if (decision->oldest_change && *decision->oldest_change > last.changes) {
    // Changes between the cursor and the oldest listed one are lost to the
    // change list; only reading every page again is sure to catch them.
    Status read = read_all_pages(client, wiki, name_space, emit);
    if (!read) return std::move(read).failure();
    return ReadOutcome{fallback_note(*decision->oldest_change, last.changes), true};
  }

  Result<ChangesRead> changes = read_changes(client, wiki, name_space, last.changes, emit);
  if (!changes) return std::move(changes).failure();
  std::string mark = changes->newest;
  if (scan) {
    Status rerendered =
        read_rerendered_pages(client, wiki, name_space, last.anchor, changes->acted_on, emit);
    if (!rerendered) return std::move(rerendered).failure();
    // A changes time that is not one of the wiki's (an empty cursor and no
    // change since) stays a plain mark: "|A" would read as a plain cursor.
    if (decision->wiki_time && has_canonical_form(mark)) {
      mark = two_part_cursor(mark, *decision->wiki_time);
    }
  }
  Status marked = emit(MarkItem{std::move(mark)});
  if (!marked) return std::move(marked).failure();
  return ReadOutcome{std::nullopt, false};
}

}  // namespace vornik
