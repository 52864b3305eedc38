#include "src/confluence/confluence_address.h"

#include <algorithm>
#include <optional>

#include "src/date/timestamp.h"
#include "protocol/text/control_escape.h"
#include "src/http/http_client.h"
#include "src/http/address_parts.h"
#include "protocol/text/utf8.h"

namespace vornik {
namespace {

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

std::string_view trim_trailing_slashes(std::string_view address) {
  while (address.ends_with('/')) address.remove_suffix(1);
  return address;
}

// The wiki address less a final "/wiki" segment that is its first "/wiki".
std::string without_context_segment(std::string_view wiki) {
  std::string_view base = wiki;
  std::size_t at = wiki.find(CONFLUENCE_CONTEXT_SEGMENT);
  if (at != std::string_view::npos &&
      trim_trailing_slashes(wiki.substr(at)) == CONFLUENCE_CONTEXT_SEGMENT) {
    base = wiki.substr(0, at);
  }
  return std::string(base);
}

// Links that could name another host or user once joined, whatever the rule:
// a network-path reference, user information, a backslash that some parsers
// read as a slash, or a control character.
bool is_suspect_link(std::string_view next) {
  if (next.starts_with("//")) return true;
  for (char c : next) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '@' || c == '\\' || b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

Failure leads_away(std::string_view next) {
  return Failure{"Confluence's next link \"" +
                 escape_control_characters(first_characters(next, 200)) +
                 "\" leads away from the wiki; no request was sent to it"};
}

}  // namespace

std::string space_listing_address(std::string_view wiki,
                                  std::string_view space) {
  std::string address(wiki);
  address += "/rest/api/content?type=page&spaceKey=";
  address += encode_query_value(space);
  return append_expansion_and_limit(std::move(address));
}

Result<std::string> next_page_address(std::string_view wiki,
                                      std::string_view next) {
  if (is_suspect_link(next)) return leads_away(next);
  std::string_view base = trim_trailing_slashes(wiki);
  std::size_t path_start = base.find('/', base.find("://") + 3);
  std::string_view path = path_start == std::string_view::npos
                              ? std::string_view()
                              : base.substr(path_start);
  std::string address;
  if (next.starts_with("/rest/")) {
    address = std::string(base) + std::string(next);
  } else if (!path.empty() && next.starts_with(path) &&
             next.substr(path.size()).starts_with('/')) {
    address = std::string(base.substr(0, path_start)) + std::string(next);
  } else {
    address = without_context_segment(wiki) + std::string(next);
  }
  std::optional<WebOrigin> wanted = web_origin(wiki);
  std::optional<WebOrigin> found = web_origin(address);
  if (!wanted || !found || *wanted != *found) return leads_away(next);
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
