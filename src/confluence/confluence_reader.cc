#include "src/confluence/confluence_reader.h"

#include <utility>

#include "protocol/json/json_path.h"
#include "src/confluence/confluence_shapes.h"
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
    const Shape& shape = cursor ? CONTENT_SEARCH_ANSWER : CONTENT_LISTING_ANSWER;
    Status shaped = check_shape(answer->json, shape, shown_address(client, address));
    if (!shaped) return std::move(shaped).failure();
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
