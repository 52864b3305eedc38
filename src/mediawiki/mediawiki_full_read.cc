// The full read: every page of a namespace through the allpages generator.

#include <utility>

#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_get.h"
#include "src/mediawiki/mediawiki_mark.h"
#include "src/mediawiki/mediawiki_page_step.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/reader/wiki_clock.h"

namespace vornik {

namespace {

// Every page of the listing from `from` on; after each batch whose pages
// are all handed, the mark of where the read can be resumed, when it has a
// base. `newest` keeps the greatest revision time listed.
Status read_listing(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                    const Emit& emit, const std::optional<MediaWikiCursor>& base,
                    const ContinueMembers& from, std::string& newest) {
  BatchDone mark_resume_point;
  if (base) {
    mark_resume_point = [&](const ContinueMembers& next) -> Status {
      if (!starts_a_batch(next)) return {};
      return emit(MarkItem{resume_cursor(ResumePoint{*base, std::string(name_space), next})});
    };
  }
  return walk_listing(
      client, wiki, name_space,
      [&](const JsonValue& entry) -> Status {
        TRY_ASSIGN(std::optional<std::string> timestamp,
                   wiki_time_at(entry, "revisions.0.timestamp"));
        // Counted before the page step: an entry passed over there still
        // moves the mark.
        if (timestamp && *timestamp > newest) newest = *timestamp;
        client.position().where = listing_position(entry);
        return read_one_page(client, wiki, entry, timestamp, emit);
      },
      from, mark_resume_point);
}

}  // namespace

Status read_all_pages(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                      const Emit& emit, const MarkRule& rule) {
  // A full read of a large wiki takes hours. Its mark must not pass an edit
  // made while it ran to a page it had already handed, so it is the wiki's
  // newest change before the listing starts: the next incremental read
  // begins there and hands every page changed since. The wiki's clock, told
  // in the same answer, is the anchor of the next run's re-render scan: a
  // page re-rendered while this read ran has its `touched` at or after it.
  TRY_ASSIGN(JsonValue newest_answer,
             get_api_answer(client, newest_change_address(wiki), FIRST_CHANGE_ANSWER));
  TRY_ASSIGN(std::optional<std::string> newest_change, first_change_time(newest_answer));
  RunClock clock = rule.taken;
  if (rule.clock == MarkRule::Clock::told_by_first_answer) {
    TRY_ASSIGN(clock, take_wiki_clock(client, newest_answer));
  }

  // Without any change listed (a wiki whose change list was purged), the
  // greatest revision time listed, compared byte by byte.
  std::string newest;
  TRY(read_listing(client, wiki, name_space, emit, resume_base(newest_change, clock), {}, newest));

  if (newest_change) return emit(MarkItem{mark_of(std::move(*newest_change), clock)});
  if (newest.empty()) return {};
  return emit(MarkItem{mark_of(std::move(newest), clock)});
}

Status read_rest_of_pages(WikiRequests& client, std::string_view wiki, const ResumePoint& point,
                          const Emit& emit) {
  std::string newest;
  return read_listing(client, wiki, point.name_space, emit, point.began, point.members, newest);
}

}  // namespace vornik
