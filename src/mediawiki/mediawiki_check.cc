/*
 * Works out which read a run would make and puts that plan into lines of text. The entry point,
 * check_mediawiki, gives the client its request rules, lets plan_read choose the read, then
 * gathers three values: the clock as the wiki told it, the clock as accepted, and one change time.
 * They come from the plan's decision when it has one, else from a request made here. The helpers
 * in the unnamed namespace only format what was gathered, and a failure on the way replaces the
 * whole text.
 */
#include "src/mediawiki/mediawiki_check.h"

#include <chrono>
#include <utility>

#include "base/json/json_path.h"
#include "base/text/printable.h"
#include "src/date/timestamp.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_get.h"
#include "src/mediawiki/mediawiki_mark.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/mediawiki/mediawiki_transient.h"

namespace vornik {
namespace {

std::string machine_now(const WikiRequests& client) {
  auto since_epoch = client.machine_time().time_since_epoch();
  // The cast drops any fraction of a second, so 12:00:07.9 is shown as 12:00:07.
  return timestamp_of_seconds(
      std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

// "the wiki's clock: T (this machine's: M)", or why there is none to go by.
std::string clock_line(const WikiRequests& client, const std::optional<std::string>& told,
                       const std::optional<std::string>& trusted) {
  std::string line = "the wiki's clock: ";
  // The order matters: an accepted clock is printed bare, and the told text is shown, quoted, only
  // when no clock was accepted. The machine's time follows in every case, so that the two can be
  // compared.
  if (trusted) {
    line += *trusted;
  } else if (told) {
    line += quote_for_print(*told) + ", not trusted: more than 24 hours from this machine's";
  } else {
    line += "not told";
  }
  return line + " (this machine's: " + machine_now(client) + ")\n";
}

// Each case counts on what its reason implies: `foreign_cursor` reads the cursor, `cursor_ahead`
// the decision, and `change_list_short` the decision's oldest change and `last`. The reasons that
// do not lead to a full read give an empty text.
std::string why_full(const ReadPlan& plan, const std::optional<std::string>& cursor) {
  switch (plan.why) {
    case ReadPlan::Why::no_cursor: return "the run file has no `cursor`";
    case ReadPlan::Why::foreign_cursor:
      return "the `cursor` " + quote_for_print(*cursor) + " is not one of this wiki's times";
    case ReadPlan::Why::cursor_ahead:
      return plan.decision->clock.wiki
                 ? "the `cursor` lies more than an hour ahead of the wiki's clock"
                 : "the `cursor` lies more than an hour ahead of this machine's clock";
    case ReadPlan::Why::change_list_short:
      return "the wiki's change list goes back only to " + *plan.decision->oldest_change +
             ", after the cursor's changes time " + plan.last->changes;
    case ReadPlan::Why::changes:
    case ReadPlan::Why::resume: break;
  }
  return "";
}

std::string cursor_line(const ReadPlan& plan, const std::optional<std::string>& cursor) {
  if (!cursor) return "cursor: none\n";
  std::string line = "cursor: " + quote_for_print(*cursor);
  if (plan.last) {
    line += " (changes time " + plan.last->changes + ", anchor " + plan.last->anchor + ")";
  }
  return line + "\n";
}

}  // namespace

Result<std::string> check_mediawiki(WikiRequests& client, const MediaWikiSettings& settings,
                                    const std::optional<std::string>& cursor) {
  client.set_rules(mediawiki_request_rules(settings));
  std::string text = "kind: mediawiki\n";
  text += "address: " + settings.url + "/api.php\n";
  text += "namespace: " + settings.name_space + "\n";
  TRY_ASSIGN(ReadPlan plan, plan_read(client, settings, cursor));
  std::optional<std::string> told;
  RunClock clock;
  std::optional<std::string> edge;  // the oldest (incremental) or newest change listed
  if (plan.decision) {
    told = plan.decision->told_clock;
    clock = plan.decision->clock;
    edge = plan.decision->oldest_change;
  } else {
    // A full read's first request: the wiki's newest change and its clock.
    TRY_ASSIGN(JsonValue answer,
               get_api_answer(client, newest_change_address(settings.url), FIRST_CHANGE_ANSWER));
    TRY_ASSIGN(edge, first_change_time(answer));
    TRY_ASSIGN(clock, take_wiki_clock(client, answer));
    // The told text is kept beside the parsed clock, so that clock_line can still show a time that
    // was not accepted.
    told = text_at(answer, "curtimestamp");
  }
  // Resuming is tested first, so it decides the wording even if the plan is also marked
  // incremental.
  if (plan.resume) {
    text += "read: the rest of the full read that began at " + plan.last->anchor +
            ", then the changes since " + plan.start +
            " (resumed): the wiki's change list reaches back to the cursor\n";
  } else if (plan.incremental) {
    text += "read: the changes since " + plan.start +
            " (incremental): the wiki's change list reaches back to the cursor\n";
  } else {
    text += "read: every page (full): " + why_full(plan, cursor) + "\n";
  }
  text += cursor_line(plan, cursor);
  text += clock_line(client, told, clock.wiki);
  // `edge` has two meanings, so the branch taken above is chosen again here: with a decision it is
  // the oldest change listed, without one the newest.
  if (plan.decision) {
    text += edge ? "the change list reaches back to " + *edge + "\n" : "the change list is empty\n";
  } else {
    text += edge ? "the newest change: " + *edge + "\n" : "the change list is empty\n";
  }
  return text;
}

}  // namespace vornik
