// The entry point: a full read, or the change list when it reaches back to
// the cursor.

#include <utility>

#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/mediawiki/mediawiki_requests.h"

namespace vornik {

namespace {

// The namespace read when the corpus names no `space`: the articles.
constexpr std::string_view DEFAULT_MEDIAWIKI_NAMESPACE = "0";

std::string fallback_note(std::string_view oldest, std::string_view cursor) {
  std::string note = "the wiki's change list goes back only to ";
  note += oldest;
  note += ", and this corpus was last read at ";
  note += cursor;
  note += " \xE2\x80\x94 every page was read instead";
  return note;
}

}  // namespace

Result<ReadOutcome> read_mediawiki(HttpClient& client, std::string_view wiki,
                                   const std::optional<std::string>& space,
                                   const std::optional<std::string>& cursor,
                                   const Emit& emit) {
  std::string_view name_space =
      space ? std::string_view(*space) : DEFAULT_MEDIAWIKI_NAMESPACE;
  if (!cursor) {
    Status read = read_all_pages(client, wiki, name_space, emit);
    if (!read) return std::move(read).failure();
    return ReadOutcome{std::nullopt, true};
  }

  Result<std::optional<std::string>> oldest = first_change_time(client, oldest_change_address(wiki));
  if (!oldest) return std::move(oldest).failure();
  if (*oldest && **oldest > *cursor) {
    // Changes between the cursor and the oldest listed one are lost to the
    // change list; only reading every page again is sure to catch them.
    Status read = read_all_pages(client, wiki, name_space, emit);
    if (!read) return std::move(read).failure();
    return ReadOutcome{fallback_note(**oldest, *cursor), true};
  }

  Status read = read_recent_changes(client, wiki, name_space, *cursor, emit);
  if (!read) return std::move(read).failure();
  return ReadOutcome{std::nullopt, false};
}

}  // namespace vornik
