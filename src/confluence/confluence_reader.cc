#include "src/confluence/confluence_reader.h"

#include <utility>

#include "protocol/json/json_path.h"
#include "src/date/timestamp.h"
#include "src/reader/requested_addresses.h"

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
  // Canonical timestamps sort in time order as plain bytes.
  if (time && *time > newest) newest = *time;
}

// Hands the page one element of `results` makes, if it makes one, and moves
// `newest` on by its time. An element without an id is passed over whole; one
// without a body hands nothing, but its time still counts: it was modified
// all the same.
Status read_element(const JsonValue& element, std::string_view wiki, std::string& newest,
                    const Emit& emit) {
  std::optional<std::string> id = text_at(element, "id");
  if (!id) return Status();
  std::optional<std::string> time = modification_time(element);
  keep_newest(newest, time);
  std::optional<std::string> body = text_at(element, "body.view.value");
  if (!body) return Status();

  PageItem page;
  page.address = std::move(*id);
  page.title = text_at(element, "title").value_or("");
  page.body = std::move(*body);
  page.timestamp = std::move(time);
  if (std::optional<std::string> webui = text_at(element, "_links.webui")) {
    page.url = page_address(wiki, *webui);
  }
  return emit(std::move(page));
}

// Works through one answer; on success gives its `_links.next`, if any.
Result<std::optional<std::string>> read_answer(const JsonValue& answer, std::string_view wiki,
                                               std::string& newest, const Emit& emit) {
  Result<const JsonValue*> results = require_path(answer, "results");
  if (!results) return std::move(results).failure();
  const JsonArray* elements = (*results)->if_array();
  if (elements == nullptr) {
    return Failure{"Confluence's `results` is not a list"};
  }
  for (const JsonValue& element : *elements) {
    Status handed = read_element(element, wiki, newest, emit);
    if (!handed) return std::move(handed).failure();
  }
  return text_at(answer, "_links.next");
}

}  // namespace

Result<ReadOutcome> read_confluence(HttpClient& client, const ConfluenceSettings& settings,
                                    const std::optional<std::string>& cursor, const Emit& emit) {
  std::string_view wiki = settings.url;
  std::string_view space = settings.space;
  std::string newest = cursor.value_or("");
  std::string address =
      cursor ? change_search_address(wiki, space, *cursor) : space_listing_address(wiki, space);
  RequestedAddresses asked;
  std::string next_link;  // the link the current address came from
  for (;;) {
    Status fresh = asked.check(client, address, next_link);
    if (!fresh) return std::move(fresh).failure();
    // Each answer lives for one turn of the loop only, so a space of any size
    // is read with one answer in memory at a time.
    Result<JsonAnswer> answer = get_json_object(client, address);
    if (!answer) return std::move(answer).failure();
    Result<std::optional<std::string>> next = read_answer(answer->json, wiki, newest, emit);
    if (!next) return std::move(next).failure();
    if (!next->has_value()) break;
    Result<std::string> next_address = next_page_address(wiki, **next, client.secret_forms());
    if (!next_address) return std::move(next_address).failure();
    address = std::move(next_address).value();
    next_link = std::move(**next);
  }
  if (!newest.empty()) {
    Status marked = emit(MarkItem{newest});
    if (!marked) return std::move(marked).failure();
  }
  ReadOutcome outcome;
  outcome.complete = !cursor.has_value();
  return outcome;
}

}  // namespace vornik
