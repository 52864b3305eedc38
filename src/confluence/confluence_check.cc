/*
 * Makes one request, chosen by the cursor as a search or a listing, and turns its answer into a
 * report. The request and shape check come before the lines on how the run would read, because
 * those also need the wiki's clock from the answer's Date header. A failure of either returns at
 * once, and the text gathered so far is dropped.
 */
#include "src/confluence/confluence_check.h"

#include <chrono>

#include "base/text/printable.h"
#include "src/confluence/confluence_address.h"
#include "src/confluence/confluence_advice.h"
#include "src/confluence/confluence_shapes.h"
#include "src/date/timestamp.h"
#include "src/reader/wiki_clock.h"
#include "src/reader/wiki_get.h"

namespace vornik {
namespace {

// Cuts the machine's time to whole seconds.
std::string machine_now(const WikiRequests& client) {
  auto since_epoch = client.machine_time().time_since_epoch();
  return timestamp_of_seconds(
      std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

}  // namespace

Result<std::string> check_confluence(WikiRequests& client, const ConfluenceSettings& settings,
                                     const std::optional<std::string>& cursor) {
  // Must come before the request, which is then sent under the same rules as a read's.
  client.set_rules(RequestRules{transient_status, ""});
  std::string text = "kind: confluence\n";
  text += "address: " + settings.url + "/rest/api\n";
  text += "space: " + quote_for_print(settings.space) + "\n";
  // Stays empty both without a cursor and with one that is no time; the branches below tell the
  // two apart by `cursor`.
  std::optional<std::string> since;
  if (cursor) since = cursor_time(*cursor);
  std::string address = since ? change_search_address(settings.url, settings.space, *since)
                              : space_listing_address(settings.url, settings.space);
  TRY_ASSIGN(JsonAnswer answer, get_wiki_object(client, address, CONFLUENCE_ADVICE));
  // The shape has to follow the same choice as the address above.
  TRY(check_shape(answer.json, since ? CONTENT_SEARCH_ANSWER : CONTENT_LISTING_ANSWER,
                  shown_address(client, address)));
  std::optional<std::string> clock;
  if (answer.date_header) clock = trusted_wiki_clock(*answer.date_header, client.machine_time());

  if (!cursor) {
    text += "read: every page (full): the run file has no `cursor`\n";
  } else if (!since) {
    text += "read: every page (full): the `cursor` " + quote_for_print(*cursor) +
            " is not a time vornik reads\n";
  } else if (clock && is_ahead_of_clock(*since, *clock)) {
    // For example, with the wiki's clock at 12:00:00, a cursor of 13:00:01 lands here and one of
    // 13:00:00 does not. The search has already been made by now, and no listing follows it.
    text +=
        "read: every page (full): the `cursor` lies more than an hour ahead of the wiki's "
        "clock\n";
  } else {
    // Both cases that leave `since` empty were taken above, so it holds a time here.
    text += "read: the pages modified since " + cql_since(*since) +
            " (incremental): a day before the cursor\n";
  }
  text += cursor ? "cursor: " + quote_for_print(*cursor) + "\n" : "cursor: none\n";
  text += "the wiki's clock: ";
  if (clock) {
    text += *clock;
  } else if (answer.date_header) {
    // The header was sent but gave no trusted clock, so its own text is quoted.
    text += quote_for_print(*answer.date_header) +
            ", not trusted: more than 24 hours from this machine's";
  } else {
    text += "not told";
  }
  text += " (this machine's: " + machine_now(client) + ")\n";
  return text;
}

}  // namespace vornik
