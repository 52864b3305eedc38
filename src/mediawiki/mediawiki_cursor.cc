#include "src/mediawiki/mediawiki_cursor.h"

#include "src/date/timestamp.h"

namespace vornik {
namespace {

constexpr std::size_t TIME_BYTES = 20;  // YYYY-MM-DDTHH:MM:SSZ

// A time of the wiki's form that is one of the calendar: it reads back as
// itself.
bool is_wiki_time(std::string_view text) {
  return has_canonical_form(text) && normalize_timestamp(text) == text;
}

}  // namespace

std::optional<MediaWikiCursor> read_cursor(std::string_view cursor) {
  if (cursor.size() == 2 * TIME_BYTES + 1 && cursor[TIME_BYTES] == '|') {
    std::string_view changes = cursor.substr(0, TIME_BYTES);
    std::string_view anchor = cursor.substr(TIME_BYTES + 1);
    if (is_wiki_time(changes) && is_wiki_time(anchor)) {
      return MediaWikiCursor{std::string(changes), std::string(anchor)};
    }
  }
  if (is_wiki_time(cursor)) return MediaWikiCursor{std::string(cursor), std::string(cursor)};
  return std::nullopt;
}

std::string two_part_cursor(std::string_view changes, std::string_view anchor) {
  std::string cursor(changes);
  cursor += '|';
  cursor += anchor;
  return cursor;
}

}  // namespace vornik
