/*
 * Serves a wiki whose pages are computed from their ids, so that a listing of any size needs no
 * stored pages. Each request is counted, turned into an ApiAsk by ask_of and answered by its kind:
 * a listing slice, a page's HTML, or a change or move list. The JSON is put together by the
 * functions of mediawiki_answers. The state shared between requests is the two counters; the page
 * numbers stay as the constructor set them. Kinds it does not generate get an error answer that
 * describes the ask.
 */
#include "tests/fakes/generated_wiki.h"

#include <algorithm>
#include <cstdio>

#include "tests/fakes/mediawiki_answers.h"
#include "tests/fakes/mediawiki_asks.h"

namespace vornik::test {
namespace {

constexpr long BATCH = 500;
// The only change the wiki lists, long before QUIET_CURSOR.
constexpr const char* ONLY_CHANGE = "2026-12-01T00:00:00Z";
// When the re-rendered pages were touched, after QUIET_CURSOR's anchor.
constexpr const char* RERENDER_TIME = "2026-12-31T00:06:00Z";

std::string listing_entry(long id, bool rerendered) {
  char timestamp[32];
  // Days stop at 28, so the date exists in every month, and the latest possible time,
  // 2026-12-28T23:59:00Z, is still before QUIET_CURSOR. Page 500 gets 2026-09-25T20:20:00Z.
  std::snprintf(timestamp, sizeof timestamp, "2026-%02ld-%02ldT%02ld:%02ld:00Z", 1 + id % 12,
                1 + id % 28, id % 24, id % 60);
  return listed_page({.id = id,
                      .title = "Minor planet " + std::to_string(id),
                      .revision_time = timestamp,
                      .touched = rerendered ? RERENDER_TIME : timestamp,
                      .url = "http://127.0.0.1/wiki/Minor_planet_" + std::to_string(id),
                      .all_members = true});
}

// Listing answer number `batch` (from 0) of a wiki of `pages` pages, ids 1..N;
// the continuation is the next batch's number.
std::string listing_answer(long batch, long pages, long rerendered) {
  long first = batch * BATCH + 1;
  // With 1200 pages, batch 2 starts at 1001 and ends at 1200 instead of 1500, and as 1200 is the
  // last page it gets no continuation. A wiki of 0 pages gives an empty list.
  long last = std::min(pages, first + BATCH - 1);
  std::string entries = "[";
  entries.reserve(static_cast<std::size_t>(BATCH) * 640);  // about the size of an entry
  for (long id = first; id <= last; ++id) {
    if (id != first) entries += ",";
    entries += listing_entry(id, id <= rerendered);
  }
  entries += "]";
  return pages_answer(entries, last < pages ? std::to_string(batch + 1) : "");
}

std::string page_html(long id) {
  // The quotes carry their backslashes in the text itself, because parse_answer puts the HTML into
  // the JSON unescaped.
  std::string html = "<div class=\\\"mw-parser-output\\\"><p><b>Minor planet " +
                     std::to_string(id) + "</b> is a stub.</p>";
  for (int i = 0; i < 20; ++i) {
    html +=
        "<p>A paragraph of about a hundred bytes of text, with a <a "
        "href=\\\"/wiki/Sun\\\">link</a> in it.</p>";
  }
  return html + "</div>";
}

// The namespace's change list since the cursor holds nothing; the wiki's
// single oldest (or newest) change is ONLY_CHANGE.
std::string changes(const ApiAsk& ask) {
  std::string answer = ask.kind == AskKind::changes
                           ? changes_answer({})
                           : changes_answer({change_time("edit", ONLY_CHANGE)});
  return ask.wiki_time ? with_wiki_time(answer, GENERATED_WIKI_TIME) : answer;
}

}  // namespace

// The server's handler captures this and uses the other members, so server_ must stay declared
// after them: they are then ready before it can call answer.
GeneratedWiki::GeneratedWiki(long pages, long rerendered)
    : pages_(pages),
      rerendered_(rerendered),
      server_([this](const RequestTarget& request) { return answer(request); }, Keep::nothing) {}

void GeneratedWiki::reset_counts() {
  requests_ = 0;
  parses_ = 0;
}

HttpResponse GeneratedWiki::answer(const RequestTarget& request) {
  // Counted before the kind is known, so error answers count as requests too.
  ++requests_;
  ApiAsk ask = ask_of(request);
  switch (ask.kind) {
    case AskKind::listing: {
      // The first request of a listing has no gapcontinue and gets batch 0.
      std::string from = request.value("gapcontinue");
      long batch = from.empty() ? 0 : std::stol(from);
      return json_response(listing_answer(batch, pages_, rerendered_));
    }
    case AskKind::parse: {
      ++parses_;
      long id = std::stol(ask.page);
      return json_response(parse_answer(id, page_html(id), "Minor planet " + ask.page));
    }
    case AskKind::oldest_change:
    case AskKind::newest_change:
    case AskKind::changes: return json_response(changes(ask));
    case AskKind::move_log: return json_response(move_log_answer({}));
    case AskKind::page_info:
    case AskKind::revision_time:
    case AskKind::other: break;
  }
  return json_response(error_answer("badvalue", "not generated: " + describe(ask)));
}

}  // namespace vornik::test
