/*
 * Builds the JSON answers of a wiki from the request target and the two sizes given at
 * construction, storing no pages. Each request head passes through serve, which extracts the
 * target and counts it, and then answer, which picks the reply by searching for substrings: change
 * list, log, one parsed page, or otherwise a listing batch. Titles, times and bodies follow from
 * the page id, so repeated requests agree.
 */
#include "bench/fake_mediawiki.h"

#include <algorithm>
#include <cstdio>

namespace vornik::bench {
namespace {

// Pages in one listing answer, and also the factor that turns a batch number into its first id.
constexpr long kBatch = 500;
// The only change the wiki lists, long before kQuietCursor.
constexpr const char* kOnlyChange = "2026-12-01T00:00:00Z";
// When the re-rendered pages were touched, after kQuietCursor's anchor.
constexpr const char* kRerenderTime = "2026-12-31T00:06:00Z";
// The wiki's clock, as `curtimestamp` tells it.
constexpr const char* kWikiTime = "2026-12-31T01:00:00Z";

bool has(const std::string& target, const char* part) {
  return target.find(part) != std::string::npos;
}

// The number in `target` after `key`, or -1.
long number_after(const std::string& target, const std::string& key) {
  // std::stol stops at the first character that is not a digit, so later parameters do not disturb
  // it, but it throws if no number follows the key.
  std::size_t at = target.find(key);
  if (at == std::string::npos) return -1;
  return std::stol(target.substr(at + key.size()));
}

// One page's listing entry, shaped like a real MediaWiki 1.39's.
std::string listing_entry(long id, bool rerendered) {
  char timestamp[32];
  // The time is derived from the id: 13 gives 2026-02-14T13:13:00Z. Days stop at 28, so the date
  // exists in every month and even the latest one precedes kQuietCursor.
  std::snprintf(timestamp, sizeof timestamp, "2026-%02ld-%02ldT%02ld:%02ld:00Z",
                1 + id % 12, 1 + id % 28, id % 24, id % 60);
  // Only `touched` moves for a re-rendered page; its revision timestamp stays old, as no edit was
  // made to the page itself.
  std::string touched = rerendered ? kRerenderTime : timestamp;
  std::string title = "Minor planet " + std::to_string(id);
  std::string url_title = "Minor_planet_" + std::to_string(id);
  return "{\"pageid\":" + std::to_string(id) + ",\"ns\":0,\"title\":\"" + title +
         "\",\"revisions\":[{\"timestamp\":\"" + timestamp +
         "\"}],\"contentmodel\":\"wikitext\",\"pagelanguage\":\"en\","
         "\"pagelanguagehtmlcode\":\"en\",\"pagelanguagedir\":\"ltr\","
         "\"touched\":\"" + touched + "\",\"lastrevid\":" + std::to_string(id) +
         ",\"length\":2200,\"new\":true,\"fullurl\":\"http://127.0.0.1/wiki/" +
         url_title + "\",\"editurl\":\"http://127.0.0.1/w/index.php?title=" +
         url_title + "&action=edit\",\"canonicalurl\":\"http://127.0.0.1/wiki/" +
         url_title + "\"}";
}

// Listing answer number `batch` (from 0) of a wiki of `pages` pages, ids 1..N.
std::string listing_answer(long batch, long pages, long rerendered) {
  // With 1200 pages, batch 0 holds ids 1 to 500 and batch 2 holds 1001 to 1200. There last equals
  // pages, so no continue object is written. A batch beyond the end has first above last and lists
  // nothing.
  long first = batch * kBatch + 1;
  long last = std::min(pages, first + kBatch - 1);
  std::string answer = "{\"batchcomplete\":true,";
  if (last < pages) {
    // The continue value is simply the next batch number, which answer reads back from
    // `gapcontinue`.
    answer += "\"continue\":{\"gapcontinue\":\"" + std::to_string(batch + 1) +
              "\",\"continue\":\"gapcontinue||\"},";
  }
  answer += "\"query\":{\"pages\":[";
  for (long id = first; id <= last; ++id) {
    if (id != first) answer += ",";
    answer += listing_entry(id, id <= rerendered);
  }
  return answer + "]}}";
}

// The HTML goes into a JSON string as it stands, so its quotes already carry a backslash in the
// literals. The outer div is closed only in the return statement.
std::string parse_answer(long id) {
  std::string html =
      "<div class=\\\"mw-parser-output\\\"><p><b>Minor planet " +
      std::to_string(id) + "</b> is a stub.</p>";
  for (int i = 0; i < 20; ++i) {
    html += "<p>A paragraph of about a hundred bytes of text, with a <a "
            "href=\\\"/wiki/Sun\\\">link</a> in it.</p>";
  }
  return "{\"parse\":{\"title\":\"Minor planet " + std::to_string(id) +
         "\",\"pageid\":" + std::to_string(id) + ",\"text\":\"" + html +
         "</div>\"}}";
}

// The namespace's change list since the cursor holds nothing; the wiki's
// single oldest (or newest) change is kOnlyChange.
std::string changes_answer(const std::string& target) {
  std::string answer = "{\"batchcomplete\":true,";
  if (has(target, "curtimestamp=")) {
    answer += "\"curtimestamp\":\"" + std::string(kWikiTime) + "\",";
  }
  // The presence of `rcnamespace` alone tells the two kinds of request apart; times and direction
  // in the target are not looked at.
  if (has(target, "rcnamespace=")) return answer + "\"query\":{\"recentchanges\":[]}}";
  return answer + "\"query\":{\"recentchanges\":[{\"type\":\"edit\",\"timestamp\":\"" +
         kOnlyChange + "\"}]}}";
}

}  // namespace

// Members are initialised in declaration order and listener_ is declared last, so the sizes and
// counts that serve uses are ready before a connection can reach it.
FakeMediaWiki::FakeMediaWiki(long pages, long rerendered)
    : pages_(pages),
      rerendered_(rerendered),
      listener_([this](int fd, int) { serve(fd); }) {}

std::string FakeMediaWiki::wiki() const {
  return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/w";
}

void FakeMediaWiki::reset_counts() {
  requests_ = 0;
  parses_ = 0;
}

void FakeMediaWiki::serve(int fd) {
  vornik::testing::answer_requests(fd, [this](const std::string& head) {
    // The target stands between the first two spaces of the request line: "GET /w/a HTTP/1.1" is
    // cut to "/w/a HTTP/1.1" and then to "/w/a".
    std::string target = head.substr(head.find(' ') + 1);
    target.resize(target.find(' '));
    ++requests_;
    return vornik::testing::json_answer_text(answer(target));
  });
}

std::string FakeMediaWiki::answer(const std::string& target) {
  if (has(target, "list=recentchanges")) return changes_answer(target);
  if (has(target, "list=logevents")) {
    return R"({"batchcomplete":true,"query":{"logevents":[]}})";
  }
  // The leading ampersand keeps the key from matching the tail of a longer parameter name. Ids and
  // batch numbers are not negative, so -1 can stand for an absent parameter; a listing request
  // without `gapcontinue` is the first and gets batch 0.
  long page = number_after(target, "&pageid=");
  if (page >= 0) {
    ++parses_;
    return parse_answer(page);
  }
  long batch = number_after(target, "&gapcontinue=");
  return listing_answer(batch < 0 ? 0 : batch, pages_, rerendered_);
}

}  // namespace vornik::bench
