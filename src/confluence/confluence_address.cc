#include "src/confluence/confluence_address.h"

#include <algorithm>
#include <optional>

#include "base/text/ascii.h"
#include "base/text/printable.h"
#include "base/text/redaction.h"
#include "base/text/utf8.h"
#include "src/date/timestamp.h"
#include "src/http/address_parts.h"
#include "src/http/http_client.h"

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

// The wiki address less a final "/wiki" segment that is its first "/wiki".
std::string without_context_segment(std::string_view wiki) {
  std::string_view base = wiki;
  std::size_t at = wiki.find(CONFLUENCE_CONTEXT_SEGMENT);
  if (at != std::string_view::npos &&
      without_trailing_slashes(wiki.substr(at)) == CONFLUENCE_CONTEXT_SEGMENT) {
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

std::string shown_link(std::string_view next, const std::vector<std::string>& secrets) {
  return "\"" + redacted_for_print(next, secrets, 200) + "\"";
}

Failure leads_away(std::string_view next, const std::vector<std::string>& secrets) {
  return Failure{"Confluence's next link " + shown_link(next, secrets) +
                 " leads away from the wiki; no request was sent to it"};
}

Failure leads_outside_api(std::string_view next, std::string_view api,
                          const std::vector<std::string>& secrets) {
  return Failure{"Confluence's next link " + shown_link(next, secrets) + " leads outside " +
                 std::string(api) + "; no request was sent to it"};
}

// The segment with each "%XX" decoded, once; a "%" without two hex digits
// after it stays as it is.
std::string percent_decoded(std::string_view segment) {
  std::string decoded;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size() && hex_digit_value(segment[i + 1]) >= 0 &&
        hex_digit_value(segment[i + 2]) >= 0) {
      decoded +=
          static_cast<char>(hex_digit_value(segment[i + 1]) * 16 + hex_digit_value(segment[i + 2]));
      i += 2;
    } else {
      decoded += segment[i];
    }
  }
  return decoded;
}

// Whether the link's path may lead elsewhere once a server has read it,
// whatever the checks on the joined address found: a segment that is "."
// or ".." once percent-decoded, or that holds, plain or encoded, a ";"
// (Tomcat, which Data Center runs on, drops what follows it in a segment and
// then resolves "..": "..;" is ".."), a "\\" (a "/" to some servers) or an
// encoded "/". libcurl resolves only the plain dot segments, and the API's
// own links never hold any of these.
bool may_traverse(std::string_view next) {
  std::string_view path = next.substr(0, next.find_first_of("?#"));
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string decoded = percent_decoded(path.substr(start, end - start));
    if (decoded == "." || decoded == "..") return true;
    if (decoded.find_first_of(";\\/") != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string space_listing_address(std::string_view wiki, std::string_view space) {
  std::string address(wiki);
  address += "/rest/api/content?type=page&spaceKey=";
  address += encode_query_value(space);
  return append_expansion_and_limit(std::move(address));
}

Result<std::string> next_page_address(std::string_view wiki, std::string_view next,
                                      const std::vector<std::string>& secrets) {
  std::string_view base = without_trailing_slashes(wiki);
  // Every next page is a request to the REST API under the configured
  // address, on Cloud and Data Center alike; a link elsewhere on the same
  // host (an admin page, the site's root) is never followed with the token.
  std::string api = std::string(base) + "/rest/api/";
  if (next.empty() || next.starts_with('#')) return leads_outside_api(next, api, secrets);
  if (is_suspect_link(next)) return leads_away(next, secrets);
  if (may_traverse(next)) return leads_outside_api(next, api, secrets);
  std::size_t path_start = base.find('/', base.find("://") + 3);
  std::string_view path =
      path_start == std::string_view::npos ? std::string_view() : base.substr(path_start);
  std::string address;
  if (next.starts_with("/rest/")) {
    address = std::string(base) + std::string(next);
  } else if (!path.empty() && next.starts_with(path) && next.substr(path.size()).starts_with('/')) {
    address = std::string(base.substr(0, path_start)) + std::string(next);
  } else {
    address = without_context_segment(wiki) + std::string(next);
  }
  std::optional<WebOrigin> wanted = web_origin(wiki);
  std::optional<WebOrigin> found = web_origin(address);
  if (!wanted || !found || *wanted != *found) return leads_away(next, secrets);
  std::optional<std::string> wiki_path = web_path(base);
  std::optional<std::string> next_path = web_path(address);
  if (!wiki_path || !next_path) return leads_away(next, secrets);
  std::string_view api_path = without_trailing_slashes(*wiki_path);
  if (!next_path->starts_with(std::string(api_path) + "/rest/api/")) {
    return leads_outside_api(next, api, secrets);
  }
  return address;
}

std::optional<std::string> page_address(std::string_view wiki, std::string_view webui) {
  if (!webui.starts_with('/') || webui.starts_with("//")) return std::nullopt;
  std::string address(wiki);
  std::size_t i = 0;
  while (i < webui.size()) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(webui, i, code);
    if (length == 0 || code == '\\' || is_control_character(code)) {
      return std::nullopt;
    }
    if (code == '@') {
      address += "%40";
    } else {
      address.append(webui.substr(i, length));
    }
    i += length;
  }
  return address;
}

std::optional<std::string> cursor_time(std::string_view cursor) {
  std::optional<std::string> time = normalize_timestamp(cursor);
  if (!time || !has_canonical_form(*time)) return std::nullopt;
  std::optional<std::string> bound = hours_before(*time, CURSOR_SHIFT_HOURS);
  if (!bound || !has_canonical_form(*bound)) return std::nullopt;
  return time;
}

std::string cql_since(std::string_view cursor) {
  std::optional<std::string> shifted = hours_before(cursor, CURSOR_SHIFT_HOURS);
  std::string bound = replace_t_with_space(shifted ? std::move(*shifted) : std::string(cursor));
  return std::string(cut_at_character(bound, CQL_BOUND_BYTES));
}

std::string change_search_address(std::string_view wiki, std::string_view space,
                                  std::string_view cursor) {
  std::string key(space);
  key.erase(std::remove(key.begin(), key.end(), '"'), key.end());
  std::string cql = "type=page and space=\"" + key + "\" and lastModified >= \"" +
                    cql_since(cursor) + "\" order by lastModified asc";
  std::string address(wiki);
  address += "/rest/api/content/search?cql=";
  address += encode_query_value(cql);
  return append_expansion_and_limit(std::move(address));
}

}  // namespace vornik
