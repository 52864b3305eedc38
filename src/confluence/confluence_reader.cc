#include "src/confluence/confluence_reader.h"

#include <chrono>
#include <utility>

#include "base/json/json_path.h"
#include "base/text/printable.h"
#include "src/confluence/confluence_advice.h"
#include "src/confluence/confluence_asked.h"
#include "src/confluence/confluence_shapes.h"
#include "src/date/timestamp.h"
#include "src/reader/requested_addresses.h"
#include "src/reader/wiki_clock.h"
#include "src/reader/wiki_get.h"

namespace vornik {
namespace {

// The element's modification time, normalised: `version.when`, or
// `history.lastUpdated.when` when the version carries none. Nothing when
// neither is there or the text is no timestamp.
std::optional<std::string> modification_time(const JsonValue& element) {
  std::optional<std::string> when = text_at(element, "version.when");
  if (!when) when = text_at(element, "history.lastUpdated.when");
  if (!when) return std::nullopt;
  return normalize_timestamp(*when);
}

void keep_newest(std::string& newest, const std::optional<std::string>& time) {
  // Canonical timestamps of four-digit years sort in time order as plain
  // bytes; a time of a later year (a fault) never becomes the cursor.
  if (time && has_canonical_form(*time) && *time > newest) newest = *time;
}

FailureText unreadable_cursor_note(std::string_view cursor) {
  return "the run file's `cursor` is " + quote_for_print(cursor) +
         ", which is not a time vornik reads (such as 2024-01-15T10:30:00Z) \xE2\x80\x94 every "
         "page was read instead";
}

// The run's clock: the wiki's its answer tells in its Date header, when the
// machine's clock trusts it, else the machine's.
RunClock clock_of(const WikiRequests& client, const JsonAnswer& answer) {
  std::chrono::system_clock::time_point now = client.machine_time();
  std::optional<std::string> wiki;
  if (answer.date_header) wiki = trusted_wiki_clock(*answer.date_header, now);
  return run_clock(std::move(wiki), now);
}

// Hands the page one element of `results` makes, and moves `newest` on by
// its time. The answer's shape was checked: every element has its `id` and
// its `body.view.value`.
Status read_element(const JsonValue& element, std::string_view wiki, std::string& newest,
                    const Emit& emit) {
  std::optional<std::string> time = modification_time(element);
  keep_newest(newest, time);

  PageItem page;
  page.address = text_at(element, "id").value_or("");
  page.title = text_at(element, "title").value_or("");
  page.body = text_at(element, "body.view.value").value_or("");
  page.timestamp = std::move(time);
  if (std::optional<std::string> webui = text_at(element, "_links.webui")) {
    page.url = page_address(wiki, *webui);
  }
  return emit(std::move(page));
}

// Works through one answer, whose shape check made `results` a list; on
// success gives its `_links.next`, if any.
Result<std::optional<std::string>> read_answer(const JsonValue& answer, std::string_view wiki,
                                               std::string& newest, const Emit& emit) {
  const JsonValue* results = member(answer, "results");
  const JsonArray* elements = results == nullptr ? nullptr : results->if_array();
  if (elements == nullptr) abort_on_misuse("a list that the answer's shape check did not ensure");
  for (const JsonValue& element : *elements) {
    TRY(read_element(element, wiki, newest, emit));
  }
  return text_at(answer, "_links.next");
}

}  // namespace

Result<ReadOutcome> read_confluence(WikiRequests& client, const ConfluenceSettings& settings,
                                    const std::optional<std::string>& cursor, const Emit& emit) {
  // Confluence answers transient failures with their status alone.
  client.set_rules(RequestRules{transient_status, ""});
  std::string_view wiki = settings.url;
  std::string_view space = settings.space;
  ReadOutcome outcome;
  // The cursor as a time; a cursor that is none reads every page.
  std::optional<std::string> since;
  if (cursor) {
    since = cursor_time(*cursor);
    if (!since) outcome.note = unreadable_cursor_note(*cursor);
  }
  std::string address =
      since ? change_search_address(wiki, space, *since) : space_listing_address(wiki, space);
  // What every next link must still ask for, and every result be of.
  AskedContent content = asked_content(address, space);
  RequestedAddresses asked;
  std::string next_link;  // the link the current address came from
  auto ask = [&]() -> Result<JsonAnswer> {
    TRY(asked.check(client, address, next_link));
    return get_wiki_object(client, address, CONFLUENCE_ADVICE);
  };
  // Each answer lives for one turn of the loop only, so a space of any size
  // is read with one answer in memory at a time.
  TRY_ASSIGN(JsonAnswer answer, ask());
  // The wiki's clock when it first answered (else the machine's) bounds the
  // mark.
  RunClock clock = clock_of(client, answer);
  if (since && is_ahead_of_clock(*since, clock.bound)) {
    // Another wiki's cursor, or one written by a clock that was ahead: the
    // search would stay blind until that time.
    outcome.note = describe_cursor_ahead(*cursor, clock);
    since.reset();
    address = space_listing_address(wiki, space);
    content = asked_content(address, space);
    TRY_ASSIGN(answer, ask());
  }
  std::string newest = since.value_or("");
  for (int answers = 1;; ++answers) {
    const Shape& shape = since ? CONTENT_SEARCH_ANSWER : CONTENT_LISTING_ANSWER;
    std::string shown = shown_address(client, address);
    TRY(check_shape(answer.json, shape, shown));
    TRY(check_results_of_space(content, answer.json, shown, client.secret_forms()));
    client.position().where = since ? "the change search at " + newest
                                    : "the space listing, answer " + std::to_string(answers);
    TRY_ASSIGN(std::optional<std::string> next, read_answer(answer.json, wiki, newest, emit));
    if (!next) break;
    TRY_ASSIGN(address, next_page_address(wiki, *next, client.secret_forms()));
    TRY(check_next_link_asks_the_same(content, *next, client.secret_forms()));
    next_link = std::move(*next);
    TRY_ASSIGN(answer, ask());
  }
  if (!newest.empty()) {
    TRY(emit(MarkItem{capped_at_clock(std::move(newest), clock.bound)}));
  }
  outcome.complete = !since.has_value();
  return outcome;
}

}  // namespace vornik
