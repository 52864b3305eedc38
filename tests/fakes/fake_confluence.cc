/*
 * Answers Confluence's content listing and CQL search from the contents of a FakeSite. The context
 * path is cut off the request, and the remaining path decides how contents are selected, as a list
 * of indexes. The slice given by start and limit is then written as JSON, with a next link while
 * contents remain. Nothing is remembered between requests: the selection is made afresh each time
 * and the link's start alone says where to go on, so the order has to come out the same every
 * time.
 */
#include "tests/fakes/fake_confluence.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "base/json/json_writer.h"
#include "tests/support/request_target.h"

namespace vornik::test {
namespace {

using std::chrono::sys_seconds;

constexpr std::string_view LISTING_PATH = "/rest/api/content";
constexpr std::string_view SEARCH_PATH = "/rest/api/content/search";

sys_seconds generated_instant(std::size_t n) {
  using namespace std::chrono;
  // Pages lie one minute apart, so their order by time is their order by number: page 1 is from
  // 10:31 and page 120 from 12:30.
  return sys_days{year{2024} / January / 15} + hours{10} + minutes{30} +
         minutes{static_cast<long>(n)};
}

// "YYYY-MM-DDTHH:MM:SS" of an instant.
std::string format_clock(sys_seconds t) {
  using namespace std::chrono;
  // Rounding down to whole days gives the date, and what remains is the time of day.
  auto day = floor<days>(t);
  year_month_day date{day};
  hh_mm_ss clock{t - day};
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                static_cast<long>(clock.minutes().count()),
                static_cast<long>(clock.seconds().count()));
  return text;
}

// The time as the flavour writes it: Cloud in UTC with milliseconds, Data
// Center in the server's zone (here +09:00) with milliseconds and offset.
std::string flavoured_time(ConfluenceFlavor flavor, sys_seconds t) {
  if (flavor == ConfluenceFlavor::cloud) return format_clock(t) + ".000Z";
  // The clock is moved by the same nine hours that the offset states, so both flavours name one
  // instant: 10:31 UTC is written as 19:31+09:00.
  return format_clock(t + std::chrono::hours{9}) + ".000+09:00";
}

// The result includes the surrounding quotes, so callers put it into JSON as it is.
std::string json_string(std::string_view s) {
  StringSink sink;
  write_json_string(sink, s);
  return std::move(sink.text);
}

std::size_t number_param(const RequestTarget& target, std::string_view name, std::size_t fallback) {
  std::optional<std::string> text = target.find(name);
  // An empty value counts as absent; stoull would throw on it.
  if (!text || text->empty()) return fallback;
  return static_cast<std::size_t>(std::stoull(*text));
}

HttpResponse error_answer(int status, std::string_view message) {
  return json_response("{\"statusCode\":" + std::to_string(status) +
                           ",\"data\":{\"authorized\":true,\"valid\":false},"
                           "\"message\":" +
                           json_string(message) + ",\"reason\":\"Error\"}",
                       status);
}

// The text between `opening` and the next double quote, if `opening` occurs.
std::optional<std::string> quoted_after(std::string_view cql, std::string_view opening) {
  std::size_t at = cql.find(opening);
  if (at == std::string_view::npos) return std::nullopt;
  // The opening has to end with the quote itself: with space=" as the opening, the query part
  // space="DOC" gives DOC.
  std::size_t start = at + opening.size();
  std::size_t end = cql.find('"', start);
  // A value whose quote is never closed counts as not found.
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(cql.substr(start, end - start));
}

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The date forms CQL takes: yyyy-MM-dd or yyyy/MM/dd, optionally with " HH:mm".
// Gives the bound in the form the contents' `modified` uses.
std::optional<std::string> cql_date(std::string bound) {
  // Slashes become dashes first, so that one check serves both forms and the result compares as
  // text with the contents' times.
  std::replace(bound.begin(), bound.end(), '/', '-');
  std::string_view b = bound;
  // The length is tested before any character is read, here and for the clock, so a short bound is
  // refused without reading past its end.
  bool date = b.size() >= 10 && is_digits(b.substr(0, 4)) && b[4] == '-' &&
              is_digits(b.substr(5, 2)) && b[7] == '-' && is_digits(b.substr(8, 2));
  bool clock = b.size() == 16 && b[10] == ' ' && is_digits(b.substr(11, 2)) && b[13] == ':' &&
               is_digits(b.substr(14, 2));
  // A bare date is returned without a time. As a prefix it sorts before every minute of its day,
  // so the bound takes in the whole day.
  if (date && (b.size() == 10 || clock)) return bound;
  return std::nullopt;
}

// Query values in next links are percent-encoded as Confluence does, commas
// left as they are.
std::string link_value(std::string_view value) {
  std::string encoded;
  // The bytes are taken as unsigned so that one above 0x7F prints as two hex digits; a negative
  // value would print more. A space becomes %20.
  for (unsigned char c : value) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == ',' || c == '~';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return encoded;
}

// The link to the answer that starts at `start`, relative to the context
// path as real sites write it (or to the host, when the site is set so).
// Cloud links carry next=true, and its search links an opaque cursor.
std::string next_link(const FakeSite& site, const RequestTarget& target, bool search,
                      std::size_t start) {
  bool cloud = site.flavor == ConfluenceFlavor::cloud;
  std::string next = (site.host_relative_next ? site.context : std::string()) + target.path + "?";
  if (cloud) next += "next=true&";
  if (search && cloud) {
    // The cursor is only carried along: answer() reads start, not this.
    next += "cursor=_f_" + std::to_string(start) + "_sa_WyJ0IiwiIl0&";
  }
  for (const auto& [key, value] : target.parameters) {
    // These three are written anew for each link. Copied as well, they would pile up as a reader
    // follows one link after another.
    if (key == "start" || key == "cursor" || key == "next") continue;
    next += key + "=" + link_value(value) + "&";
  }
  // A Cloud listing asked with spaceKey=DOC alone, going on at 25, gives
  // "/rest/api/content?next=true&spaceKey=DOC&start=25".
  return next + "start=" + std::to_string(start);
}

std::string filler_paragraph(std::size_t bytes) {
  if (bytes == 0) return "";
  std::string filler = "<p>";
  for (std::size_t i = 0; i < bytes; ++i) {
    // Every eighth character is a space, which makes words of seven letters: "abcdefg ijklmno ".
    // The size asked for counts this text without the paragraph tags.
    filler += (i % 8 == 7) ? ' ' : static_cast<char>('a' + i % 26);
  }
  return filler + "</p>";
}

}  // namespace

std::string generated_id(std::size_t n) { return std::to_string(100000 + n); }

std::string generated_minute(std::size_t n) {
  std::string clock = format_clock(generated_instant(n));
  clock[10] = ' ';
  // Sixteen characters keep the minutes and drop the seconds: page 1 gives "2024-01-15 10:31".
  return clock.substr(0, 16);
}

std::string generated_canonical_time(std::size_t n) {
  return format_clock(generated_instant(n)) + "Z";
}

FakeContent generated_page(ConfluenceFlavor flavor, std::string_view space_key, std::size_t n,
                           std::size_t filler_bytes) {
  std::string id = generated_id(n);
  std::string title = "Page " + std::to_string(n);
  std::string slug = "Page+" + std::to_string(n);
  // Already a quoted JSON string, it goes unchanged into both the version and the history, which
  // therefore agree.
  std::string when = json_string(flavoured_time(flavor, generated_instant(n)));
  std::string webui = flavor == ConfluenceFlavor::cloud
                          ? "/spaces/" + std::string(space_key) + "/pages/" + id + "/" + slug
                          : "/display/" + std::string(space_key) + "/" + slug;
  // The title and body pass through json_string for escaping, while the id is put into the links
  // directly because it consists of digits.
  std::string json = "{\"id\":" + json_string(id) +
                     ",\"type\":\"page\",\"status\":\"current\",\"title\":" + json_string(title) +
                     ",\"body\":{\"view\":{\"value\":" +
                     json_string("<p>Body of page " + std::to_string(n) + ".</p>" +
                                 filler_paragraph(filler_bytes)) +
                     ",\"representation\":\"view\",\"_expandable\":{\"content\":"
                     "\"/rest/api/content/" +
                     id +
                     "\"}}},\"version\":{\"by\":{\"type\":"
                     "\"known\",\"displayName\":\"Ada Lovelace\"},\"when\":" +
                     when + ",\"number\":" + std::to_string(1 + n % 7) +
                     ",\"minorEdit\":false},\"history\":{\"latest\":true,\"lastUpdated\":{"
                     "\"when\":" +
                     when + "}},\"_links\":{\"webui\":" + json_string(webui) +
                     ",\"self\":\"/rest/api/content/" + id + "\",\"tinyui\":\"/x/" + id +
                     "\"},\"_expandable\":{\"children\":\"/rest/api/content/" + id +
                     "/child\",\"ancestors\":\"\",\"space\":\"/rest/api/space/" +
                     std::string(space_key) + "\"}}";
  // The time kept for searching is in UTC whatever the flavour, so a Data Center site is searched
  // on the same scale although its JSON shows +09:00.
  return FakeContent{std::move(json), generated_minute(n)};
}

std::vector<FakeContent> generated_pages(ConfluenceFlavor flavor, std::string_view space_key,
                                         std::size_t count) {
  std::vector<FakeContent> pages;
  pages.reserve(count);
  // Numbering starts at 1, as it does for the pages content_at makes.
  for (std::size_t n = 1; n <= count; ++n) {
    pages.push_back(generated_page(flavor, space_key, n));
  }
  return pages;
}

namespace {

std::size_t content_count(const FakeSite& site) { return site.contents.size() + site.generated; }

// Content i of the site: an element of `contents`, or after them a generated
// page.
FakeContent content_at(const FakeSite& site, std::size_t i) {
  if (i < site.contents.size()) return site.contents[i];
  // With two contents of its own, a site's index 2 is generated page 1.
  return generated_page(site.flavor, site.space_key, i - site.contents.size() + 1,
                        site.filler_bytes);
}

// Gives the time without building the page's JSON, which the filter and sort below would otherwise
// do many times. Its split between own and generated contents has to match content_at.
std::string modified_at(const FakeSite& site, std::size_t i) {
  if (i < site.contents.size()) return site.contents[i].modified;
  return generated_minute(i - site.contents.size() + 1);
}

// The contents a CQL search selects, oldest first; nothing when the query is
// not one the site understands.
std::optional<std::vector<std::size_t>> search_selection(const FakeSite& site,
                                                         std::string_view cql) {
  std::optional<std::string> space = quoted_after(cql, "space=\"");
  std::optional<std::string> bound = quoted_after(cql, "lastModified >= \"");
  if (!space || !bound) return std::nullopt;
  // An empty bound sets no lower limit.
  std::optional<std::string> since =
      bound->empty() ? std::optional<std::string>("") : cql_date(*bound);
  if (!since) return std::nullopt;
  std::vector<std::size_t> selected;
  // Another space is a valid query that finds nothing, so it gets an empty result and not the
  // error for a query that cannot be read.
  if (*space != site.space_key) return selected;
  for (std::size_t i = 0; i < content_count(site); ++i) {
    // Both sides are zero-padded with the largest unit first, so comparing text compares times. A
    // page changed in the very minute of the bound is included.
    if (modified_at(site, i) >= *since) selected.push_back(i);
  }
  // Contents of the same minute keep the site's order, so a slice boundary between them neither
  // repeats nor drops one.
  std::stable_sort(selected.begin(), selected.end(), [&](std::size_t a, std::size_t b) {
    return modified_at(site, a) < modified_at(site, b);
  });
  return selected;
}

std::vector<std::size_t> listing_selection(const FakeSite& site, const RequestTarget& target) {
  std::vector<std::size_t> selected;
  // A request without spaceKey has no value to compare, which counts as unequal and selects
  // nothing.
  if (target.find("spaceKey") != site.space_key) return selected;
  for (std::size_t i = 0; i < content_count(site); ++i) selected.push_back(i);
  return selected;
}

}  // namespace

HttpResponse FakeConfluence::answer(const HttpRequest& request) const {
  std::string_view target = request.target;
  if (target.substr(0, site_.context.size()) != site_.context) {
    return error_answer(404, "No such page");
  }
  // With the context removed, the path can be compared with the two fixed paths whatever context
  // the site has.
  RequestTarget parsed = parse_request_target(target.substr(site_.context.size()));
  bool search = parsed.path == SEARCH_PATH;
  if (!search && parsed.path != LISTING_PATH) {
    return error_answer(404, "No such resource: " + parsed.path);
  }
  std::vector<std::size_t> selected;
  if (search) {
    std::string cql = parsed.value("cql");
    std::optional<std::vector<std::size_t>> found = search_selection(site_, cql);
    if (!found) return error_answer(400, "Could not parse cql : " + cql);
    selected = std::move(*found);
  } else {
    selected = listing_selection(site_, parsed);
  }

  // A start past the end is pulled back to it, which gives an empty result and keeps end - start
  // from going below zero.
  std::size_t start = std::min(number_param(parsed, "start", 0), selected.size());
  // The answer reports the limit after capping, so a reader that asked for more can see what it
  // was granted.
  std::size_t limit = std::min(number_param(parsed, "limit", 25), site_.max_limit);
  std::size_t end = std::min(selected.size(), start + limit);
  // The host is taken from the request, so the base names the address the reader used, including a
  // port chosen at run time.
  std::string base = "http://" + request.header("Host") + site_.context;
  std::string body = "{\"results\":[";
  for (std::size_t i = start; i < end; ++i) {
    if (i > start) body += ",";
    body += content_at(site_, selected[i]).json;
  }
  body +=
      "],\"start\":" + std::to_string(start) + ",\"limit\":" + std::to_string(limit) +
      ",\"size\":" + std::to_string(end - start) + ",\"_links\":{\"base\":" + json_string(base) +
      ",\"context\":" + json_string(site_.context) + ",\"self\":" + json_string(base + parsed.path);
  // With 120 selected and a granted limit of 50, the slices end at 50, 100 and 120, and the last
  // has no link. An exact multiple ends the same way, without an extra empty answer.
  if (end < selected.size()) {
    body += ",\"next\":" + json_string(next_link(site_, parsed, search, end));
  }
  body += "}}";
  return json_response(std::move(body));
}

}  // namespace vornik::test
