#include "src/mediawiki/mediawiki_cursor.h"

#include "src/date/timestamp.h"

namespace vornik {
namespace {

constexpr std::size_t TIME_BYTES = 20;  // YYYY-MM-DDTHH:MM:SSZ

}  // namespace

MediaWikiCursor read_cursor(std::string_view cursor) {
  if (cursor.size() == 2 * TIME_BYTES + 1 && cursor[TIME_BYTES] == '|') {
    std::string_view changes = cursor.substr(0, TIME_BYTES);
    std::string_view anchor = cursor.substr(TIME_BYTES + 1);
    if (has_canonical_form(changes) && has_canonical_form(anchor)) {
      return {std::string(changes), std::string(anchor)};
    }
  }
  return {std::string(cursor), std::string(cursor)};
}

std::string two_part_cursor(std::string_view changes, std::string_view anchor) {
  std::string cursor(changes);
  cursor += '|';
  cursor += anchor;
  return cursor;
}

}  // namespace vornik
