// The addresses the Confluence reader asks for and hands on: the listing of
// a space, the CQL search for the pages changed since a cursor, the
// continuation of either through the answer's `_links.next`, and a page's
// web address.
//
// All functions are pure; only next_page_address fails. The wiki address
// (the site's url without trailing slashes) is inserted unencoded; the space
// key and the CQL text are percent-encoded; the expansion list goes out with
// its commas as they are.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_ADDRESS_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_ADDRESS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vornik {

// What every listing and search expands: the rendered body and both times.
inline constexpr std::string_view CONFLUENCE_EXPANSION = "body.view,version,history.lastUpdated";
inline constexpr int CONFLUENCE_PAGE_SIZE = 50;
// The context path of Confluence Cloud; its next links are host-relative.
inline constexpr std::string_view CONFLUENCE_CONTEXT_SEGMENT = "/wiki";
// CQL reads its date bound in the searching user's time zone, at minute
// precision: the bound lies a day before the cursor so that no zone can push
// a change past it.
inline constexpr std::uint64_t CURSOR_SHIFT_HOURS = 24;
inline constexpr std::size_t CQL_BOUND_BYTES = 16;

// "{wiki}/rest/api/content?type=page&spaceKey={space}&expand=...&limit=50".
std::string space_listing_address(std::string_view wiki, std::string_view space);

// The address of the request a `_links.next` text continues with. Real
// Confluence answers write the link relative to the site's context path
// ("/rest/api/…", on Cloud as on Data Center): it follows the wiki address as
// configured. A link that starts with the wiki address's own path and "/"
// follows the address's origin instead. Any other link follows the wiki
// address less a final "/wiki" segment (only when that is the address's first
// "/wiki"), unchanged.
//
// Either failure quotes the link with the `secrets` (credentials.h)
// redacted, cut to 200 characters, control characters escaped. Fails as a
// link leading away from the wiki when the link starts with "//" or holds
// "@", "\\" or a control character, or when the address it gives is not an
// http(s) address of the wiki's own scheme, host and port: no request, and
// no credential, ever goes anywhere else. Fails as a link leading outside
// the wiki's REST API when the link is empty or only a fragment; when a
// segment of its path, percent-decoded once, is "." or "..", or holds ";",
// "\\" or "/" (a server may step up a folder with any of them after every
// check here); or when the path it gives does not begin with the wiki
// address's path and "/rest/api/".
Result<std::string> next_page_address(std::string_view wiki, std::string_view next,
                                      const std::vector<std::string>& secrets);

// A page's web address: the wiki address followed by its `_links.webui`,
// which must be a path on the wiki: one leading "/" (not "//"), no "\\",
// no control character and well-formed UTF-8. An "@" is written "%40", so
// that no reader of the address takes what precedes it for user
// information. Nothing for any other webui: the page goes without a url.
std::optional<std::string> page_address(std::string_view wiki, std::string_view webui);

// The time a cursor stands for, normalised (YYYY-MM-DDTHH:MM:SSZ): any form
// normalize_timestamp reads, with a four-digit year, whose search bound a
// day before also has one. Nothing for any other cursor, which is not one
// of a Confluence reader's times (and must never reach the CQL text).
std::optional<std::string> cursor_time(std::string_view cursor);

// The CQL date bound for a cursor: 24 hours before it as "YYYY-MM-DD HH:MM".
// A cursor that is no timestamp is used as it is, every "T" made a space and
// cut to at most 16 bytes without splitting a UTF-8 character.
std::string cql_since(std::string_view cursor);

// The first address of an incremental read: a search for the space's pages
// modified since cql_since(cursor), oldest first. The reader passes a
// cursor_time only, so the bound is always a whole minute. Double quotes are removed
// from the space key, which is otherwise put into the query as it is.
std::string change_search_address(std::string_view wiki, std::string_view space,
                                  std::string_view cursor);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_ADDRESS_H_
