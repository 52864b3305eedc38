// The entry point: a full read, or the change list when it reaches back to
// the cursor.

#include "src/mediawiki/mediawiki_reader.h"

#include <utility>

#include "base/json/json_path.h"
#include "base/text/printable.h"
#include "src/date/timestamp.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_continuation.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_get.h"
#include "src/mediawiki/mediawiki_mark.h"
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

FailureText resumed_note(const MediaWikiCursor& began) {
  return "this run resumed the full read that began at " + began.anchor +
         " and then read the changes since " + began.changes +
         "; pages deleted before that read began that the change list no longer shows stay with "
         "the host until a full read ends in one run";
}

Failure resumed_another_namespace(std::string_view cursor_space, std::string_view name_space) {
  return Failure{"the run file's `cursor` resumes a full read of namespace " +
                 quote_for_print(cursor_space) + ", and `space` is " + quote_for_print(name_space) +
                 ": give the cursor to the corpus it came from, or remove `cursor` to read "
                 "every page"};
}

// A listing of pages goes on with `gapcontinue`, and MediaWiki's own
// `continue` beside it; any other member is no point in this listing.
Status check_resume_members(const ContinueMembers& members) {
  if (starts_a_batch(members)) return {};
  return Failure{"the run file's `cursor` resumes the listing with " +
                 quote_for_print(shown_members(members)) +
                 ", which a listing of pages does not continue with: remove `cursor` to read "
                 "every page"};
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

Result<Decision> ask_decision(WikiRequests& client, std::string_view wiki) {
  TRY_ASSIGN(JsonValue answer,
             get_api_answer(client, oldest_change_address(wiki), FIRST_CHANGE_ANSWER));
  TRY_ASSIGN(std::optional<std::string> oldest, first_change_time(answer));
  TRY_ASSIGN(RunClock clock, take_wiki_clock(client, answer));
  return Decision{std::move(oldest), std::move(clock), text_at(answer, "curtimestamp")};
}

Result<ReadPlan> plan_read(WikiRequests& client, const MediaWikiSettings& settings,
                           const std::optional<std::string>& cursor) {
  ReadPlan plan;
  if (!cursor) return plan;
  std::optional<ResumePoint> resume = read_resume_cursor(*cursor);
  plan.last = resume ? std::optional<MediaWikiCursor>(resume->began) : read_cursor(*cursor);
  if (!plan.last) {
    plan.why = ReadPlan::Why::foreign_cursor;
    plan.note = foreign_cursor_note(*cursor);
    return plan;
  }
  // The wiki's clock is taken before anything is read, so that a page
  // re-rendered while this run reads has its `touched` at or after it.
  TRY_ASSIGN(plan.decision, ask_decision(client, settings.url));
  const RunClock& clock = plan.decision->clock;
  if (is_ahead_of_clock(plan.last->changes, clock.bound) ||
      is_ahead_of_clock(plan.last->anchor, clock.bound)) {
    // Another wiki's cursor, or one written by a clock that was ahead: taken
    // as it is, the change list would stay blind until that time.
    plan.why = ReadPlan::Why::cursor_ahead;
    plan.note = describe_cursor_ahead(*cursor, clock);
    return plan;
  }
  plan.start = change_list_start(*plan.last);
  const std::optional<std::string>& oldest = plan.decision->oldest_change;
  if (oldest && *oldest > plan.start) {
    // Changes between the cursor and the oldest listed one are lost to the
    // change list; only reading every page again is sure to catch them.
    plan.why = ReadPlan::Why::change_list_short;
    plan.note = fallback_note(*oldest, plan.last->changes);
    return plan;
  }
  plan.why = ReadPlan::Why::changes;
  plan.incremental = true;
  if (resume) {
    if (resume->name_space != settings.name_space) {
      return resumed_another_namespace(resume->name_space, settings.name_space);
    }
    TRY(check_resume_members(resume->members));
    plan.why = ReadPlan::Why::resume;
    plan.resume = std::move(resume);
  }
  return plan;
}

Result<ReadOutcome> read_mediawiki(WikiRequests& client, const MediaWikiSettings& settings,
                                   const std::optional<std::string>& cursor, const Emit& emit) {
  client.set_rules(mediawiki_request_rules(settings));
  std::string_view wiki = settings.url;
  std::string_view name_space = settings.name_space;
  bool scan = settings.rerenders == Rerenders::read;
  TRY_ASSIGN(ReadPlan plan, plan_read(client, settings, cursor));
  if (!plan.incremental) {
    MarkRule rule =
        plan.decision ? MarkRule::by_clock(plan.decision->clock) : MarkRule::by_first_answer();
    TRY(read_all_pages(client, wiki, name_space, emit, rule));
    return ReadOutcome{std::move(plan.note), true};
  }
  const RunClock& clock = plan.decision->clock;
  // A resumed full read reads the rest of its listing, then what changed
  // since it began, as an incremental read from its start does.
  if (plan.resume) TRY(read_rest_of_pages(client, wiki, *plan.resume, emit));
  TRY_ASSIGN(ChangesRead changes,
             read_changes(client, wiki, name_space, plan.last->changes, plan.start, emit));
  if (scan) {
    TRY(read_rerendered_pages(client, wiki, name_space, plan.last->anchor, changes.acted_on, emit));
  }
  TRY(emit(MarkItem{mark_of(std::move(changes.newest), clock)}));
  if (plan.resume) return ReadOutcome{resumed_note(plan.resume->began), false};
  return ReadOutcome{std::nullopt, false};
}

}  // namespace vornik
