#include "src/confluence/confluence_address.h"

#include <algorithm>
#include <optional>

#include "src/date/timestamp.h"
#include "src/http/http_client.h"

namespace vornik {
namespace {

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `limit` bytes of s, shortened further so that no UTF-8 character
// is split: the cut moves back to the start of the character it would split.
std::string_view cut_at_character(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s;
  std::size_t end = limit;
  while (end > 0 && is_continuation_byte(s[end])) --end;
  return s.substr(0, end);
}

// The bound's two parts are the date and the clock; CQL wants a blank between
// them, never the ISO "T".
std::string replace_t_with_space(std::string text) {
  std::replace(text.begin(), text.end(), 'T', ' ');
  return text;
}

std::string append_expansion_and_limit(std::string address) {
  address += "&expand=";
  address += CONFLUENCE_EXPANSION;
  address += "&limit=";
  address += std::to_string(CONFLUENCE_PAGE_SIZE);
  return address;
}

}  // namespace

std::string space_listing_address(std::string_view wiki,
                                  std::string_view space) {
  std::string address(wiki);
  address += "/rest/api/content?type=page&spaceKey=";
  address += encode_query_value(space);
  return append_expansion_and_limit(std::move(address));
}

std::string next_page_address(std::string_view wiki, std::string_view next) {
  std::string_view base = wiki;
  std::size_t at = wiki.find(CONFLUENCE_CONTEXT_SEGMENT);
  if (at != std::string_view::npos) {
    std::string_view rest = wiki.substr(at);
    std::size_t kept = rest.find_last_not_of('/');
    rest = rest.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
    if (rest == CONFLUENCE_CONTEXT_SEGMENT) base = wiki.substr(0, at);
  }
  std::string address(base);
  address += next;
  return address;
}

std::string cql_since(std::string_view cursor) {
  std::optional<std::string> shifted = hours_before(cursor, CURSOR_SHIFT_HOURS);
  std::string bound = replace_t_with_space(
      shifted ? std::move(*shifted) : std::string(cursor));
  return std::string(cut_at_character(bound, CQL_BOUND_BYTES));
}

std::string change_search_address(std::string_view wiki, std::string_view space,
                                  std::string_view cursor) {
  std::string key(space);
  key.erase(std::remove(key.begin(), key.end(), '"'), key.end());
  std::string cql = "type=page and space=\"" + key +
                    "\" and lastModified >= \"" + cql_since(cursor) +
                    "\" order by lastModified asc";
  std::string address(wiki);
  address += "/rest/api/content/search?cql=";
  address += encode_query_value(cql);
  return append_expansion_and_limit(std::move(address));
}

}  // namespace vornik
