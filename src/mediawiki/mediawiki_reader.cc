// The entry point: a full read, or the change list when it reaches back to
// the cursor.

#include "src/mediawiki/mediawiki_reader.h"

#include <utility>

#include "base/text/printable.h"
#include "src/date/timestamp.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/mediawiki/mediawiki_transient.h"
#include "src/reader/wiki_clock.h"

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

FailureText foreign_cursor_note(std::string_view cursor) {
  return "the run file's `cursor` is " + quote_for_print(cursor) +
         ", which is not one of this wiki's times (YYYY-MM-DDTHH:MM:SSZ, or two of them "
         "joined by \"|\") \xE2\x80\x94 every page was read instead";
}

// What the first request of an incremental read tells: the oldest change
// the wiki still lists, and the run's clock when it answered.
struct Decision {
  std::optional<std::string> oldest_change;
  RunClock clock;
};

Result<Decision> ask_decision(HttpClient& client, std::string_view wiki) {
  TRY_ASSIGN(JsonValue answer,
             get_api_answer(client, oldest_change_address(wiki), FIRST_CHANGE_ANSWER));
  TRY_ASSIGN(std::optional<std::string> oldest, first_change_time(answer));
  TRY_ASSIGN(RunClock clock, take_wiki_clock(client, answer));
  return Decision{std::move(oldest), std::move(clock)};
}

// Every page read in place of an incremental read, with the note that says
// why.
Result<ReadOutcome> read_in_full(HttpClient& client, const MediaWikiSettings& settings,
                                 const Emit& emit, FailureText note,
                                 const std::optional<RunClock>& given_clock) {
  TRY(read_all_pages(client, settings.url, settings.name_space, emit, given_clock));
  return ReadOutcome{std::move(note), true};
}

// Where the change list and the move log start: at the cursor's changes
// time, where a change committed late in that second may still appear; one
// second after it once the cursor's anchor lies an hour after it, when every
// change of that second was committed (and replicated) before the last run
// read them.
std::string change_list_start(const MediaWikiCursor& last) {
  if (!is_settled(last.changes, last.anchor)) return last.changes;
  return second_after(last.changes).value_or(last.changes);
}

}  // namespace

Result<ReadOutcome> read_mediawiki(HttpClient& client, const MediaWikiSettings& settings,
                                   const std::optional<std::string>& cursor, const Emit& emit) {
  client.set_rules(mediawiki_request_rules(settings));
  std::string_view wiki = settings.url;
  std::string_view name_space = settings.name_space;
  bool scan = settings.rerenders == Rerenders::read;
  if (!cursor) {
    TRY(read_all_pages(client, wiki, name_space, emit));
    return ReadOutcome{std::nullopt, true};
  }

  std::optional<MediaWikiCursor> last = read_cursor(*cursor);
  if (!last)
    return read_in_full(client, settings, emit, foreign_cursor_note(*cursor), std::nullopt);
  // The wiki's clock is taken before anything is read, so that a page
  // re-rendered while this run reads has its `touched` at or after it.
  TRY_ASSIGN(Decision decision, ask_decision(client, wiki));
  const RunClock& clock = decision.clock;
  if (is_ahead_of_clock(last->changes, clock.bound) ||
      is_ahead_of_clock(last->anchor, clock.bound)) {
    // Another wiki's cursor, or one written by a clock that was ahead: taken
    // as it is, the change list would stay blind until that time.
    return read_in_full(client, settings, emit, describe_cursor_ahead(*cursor, clock), clock);
  }
  std::string start = change_list_start(*last);
  if (decision.oldest_change && *decision.oldest_change > start) {
    // Changes between the cursor and the oldest listed one are lost to the
    // change list; only reading every page again is sure to catch them.
    return read_in_full(client, settings, emit,
                        fallback_note(*decision.oldest_change, last->changes), clock);
  }

  TRY_ASSIGN(ChangesRead changes,
             read_changes(client, wiki, name_space, last->changes, start, emit));
  if (scan) {
    TRY(read_rerendered_pages(client, wiki, name_space, last->anchor, changes.acted_on, emit));
  }
  TRY(emit(MarkItem{mark_of(std::move(changes.newest), clock)}));
  return ReadOutcome{std::nullopt, false};
}

}  // namespace vornik
