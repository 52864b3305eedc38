// The full read: every page of a namespace through the allpages generator.

#include <utility>

#include "src/http/json_path.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_steps.h"

namespace vornik {

Status read_one_page(HttpClient& client, std::string_view wiki,
                     const JsonValue& entry,
                     const std::optional<std::string>& timestamp,
                     const Emit& emit) {
  std::optional<std::string> page_id = text_at(entry, "pageid");
  if (!page_id) return {};
  std::optional<std::string> title = text_at(entry, "title");
  if (!title) title = *page_id;

  std::string address = parse_address(wiki, *page_id);
  Result<JsonAnswer> answer = get_json_answer(client, address);
  if (!answer) return std::move(answer).failure();
  if (std::optional<ApiError> error = api_error(answer->json)) {
    // Deleted between its listing and now: the change that deleted it is
    // in the change list, and the next run hands the deletion.
    if (is_vanished_page(*error)) return {};
    return refusal_failure(client, address, *error, answer->redirected_to);
  }
  std::optional<std::string> body = text_at(answer->json, "parse.text");
  // A page the wiki cannot render (cut by the wiki's result size limit) is
  // passed over; the next change to it brings it back.
  if (!body) return {};

  PageRecord page;
  page.address = std::move(*page_id);
  page.title = std::move(title);
  page.body = std::move(*body);
  page.timestamp = timestamp;
  page.url = text_at(entry, "fullurl");
  return emit(std::move(page));
}

Status read_all_pages(HttpClient& client, std::string_view wiki,
                      std::string_view name_space, const Emit& emit) {
  // A full read of a large wiki takes hours. Its mark must not pass an edit
  // made while it ran to a page it had already handed, so it is the wiki's
  // newest change before the listing starts: the next incremental read
  // begins there and hands every page changed since.
  Result<std::optional<std::string>> newest_change =
      first_change_time(client, newest_change_address(wiki));
  if (!newest_change) return std::move(newest_change).failure();

  std::optional<std::string> continuation;
  // Without any change listed (a wiki whose change list was purged), the
  // greatest revision time listed, compared byte by byte.
  std::string newest;
  do {
    Result<JsonValue> answer = get_api_answer(
        client, all_pages_address(wiki, name_space, continuation));
    if (!answer) return std::move(answer).failure();
    for (const JsonValue* entry : listed_pages(*answer)) {
      std::optional<std::string> timestamp =
          text_at(*entry, "revisions.0.timestamp");
      // Counted before the page step: an entry passed over there still moves
      // the mark.
      if (timestamp && *timestamp > newest) newest = *timestamp;
      Status step = read_one_page(client, wiki, *entry, timestamp, emit);
      if (!step) return step;
    }
    continuation = text_at(*answer, "continue.gapcontinue");
  } while (continuation);

  if (*newest_change) return emit(MarkItem{std::move(**newest_change)});
  if (newest.empty()) return {};
  return emit(MarkItem{std::move(newest)});
}

}  // namespace vornik
