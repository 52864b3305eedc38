// The full read: every page of a namespace through the allpages generator.

#include <chrono>
#include <utility>

#include "base/json/json_path.h"
#include "base/text/redaction.h"
#include "src/mediawiki/mediawiki_advice.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/reader/wiki_clock.h"

namespace vornik {

namespace {

// A parse answer without the page's text. With only `warnings`, the wiki
// left the text out because it is larger than the wiki's result-size limit
// ($wgAPIMaxResultSize): that stays so until the limit is raised.
struct Unrendered {
  bool cut_by_size_limit = false;
  std::optional<std::string> warning;  // the wiki's, when it gave one
};

Unrendered why_unrendered(const JsonValue& answer) {
  Unrendered why;
  why.cut_by_size_limit =
      member(answer, "parse") == nullptr && member(answer, "warnings") != nullptr;
  if (why.cut_by_size_limit) why.warning = text_at(answer, "warnings.result.warnings");
  return why;
}

Failure unrendered_page(const HttpClient& client, std::string_view page_id, const Unrendered& why) {
  std::string page = "page " + std::string(page_id);
  if (!why.cut_by_size_limit) {
    return Failure{"the wiki's answer for " + page + " has no `parse.text`"};
  }
  std::string text = page + " is larger than the wiki's result-size limit";
  if (why.warning) {
    text += " (\"" + redacted_for_print(*why.warning, client.secret_forms(), 200) + "\")";
  }
  text +=
      ": every run will fail on it until the wiki's operators raise "
      "$wgAPIMaxResultSize";
  return Failure{std::move(text)};
}

// The wiki echoes the asked id as `parse.pageid`: an answer about another
// page, handed under the asked id, would put one page's text in place of
// another's.
Failure parsed_another_page(const HttpClient& client, std::string_view address,
                            std::string_view asked, std::string_view answered) {
  return Failure{shown_address(client, address) + ": the wiki's answer is about page " +
                 std::string(answered) + ", not the asked page " + std::string(asked)};
}

Failure revision_not_listed(const HttpClient& client, std::string_view address,
                            std::string_view revision) {
  return Failure{shown_address(client, address) +
                 ": the wiki's answer does not list the asked revision " + std::string(revision)};
}

// What the wiki says of the revision a parse rendered.
struct RenderedRevision {
  bool gone = false;  // deleted since (the wiki lists it in `badrevids`)
  std::optional<std::string> time;
};

// The time of revision `revision` of page `page_id`: the page was edited
// between its listing and its parse, and the doc must carry the time of the
// text it holds.
Result<RenderedRevision> revision_time(HttpClient& client, std::string_view wiki,
                                       std::string_view page_id, const std::string& revision) {
  std::string address = revision_time_address(wiki, revision);
  TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, REVISION_TIME_ANSWER));
  for (const JsonValue* page : listed_pages(answer)) {
    if (id_at(*page, "revisions.0.revid") != revision) continue;
    std::optional<std::string> owner = id_at(*page, "pageid");
    if (owner != page_id) {
      return parsed_another_page(client, address, page_id, owner.value_or("?"));
    }
    TRY_ASSIGN(std::optional<std::string> time, wiki_time_at(*page, "revisions.0.timestamp"));
    return RenderedRevision{false, std::move(time)};
  }
  const JsonValue* bad = find_path(answer, "query.badrevids");
  if (bad != nullptr && member(*bad, revision) != nullptr) return RenderedRevision{true, {}};
  return revision_not_listed(client, address, revision);
}

}  // namespace

Status read_one_page(HttpClient& client, std::string_view wiki, const JsonValue& entry,
                     const std::optional<std::string>& timestamp, const Emit& emit) {
  std::optional<std::string> page_id = id_at(entry, "pageid");
  if (!page_id) return {};
  std::optional<std::string> title = text_at(entry, "title");
  if (!title) title = *page_id;

  std::string address = parse_address(wiki, *page_id);
  TRY_ASSIGN(JsonAnswer answer, get_wiki_object(client, address, MEDIAWIKI_ADVICE));
  if (std::optional<ApiError> error = api_error(answer.json)) {
    // Deleted between its listing and now: the change that deleted it is
    // in the change list, and the next run hands the deletion.
    if (is_vanished_page(*error)) return {};
    return refusal_failure(client, address, *error, answer.redirected_to);
  }
  const JsonValue* body = find_path(answer.json, "parse.text");
  if (body == nullptr || !body->is_string()) {
    return unrendered_page(client, *page_id, why_unrendered(answer.json));
  }
  TRY(check_shape(answer.json, PARSE_ANSWER, shown_address(client, address)));
  std::optional<std::string> answered = id_at(answer.json, "parse.pageid");
  if (answered && *answered != *page_id) {
    return parsed_another_page(client, address, *page_id, *answered);
  }
  // The page's time is that of the revision listed; a page edited since
  // was rendered from a later one.
  std::optional<std::string> time = timestamp;
  std::optional<std::string> listed = id_at(entry, "revisions.0.revid");
  std::optional<std::string> rendered = id_at(answer.json, "parse.revid");
  if (listed && rendered && *listed != *rendered) {
    TRY_ASSIGN(RenderedRevision revision, revision_time(client, wiki, *page_id, *rendered));
    // Deleted meanwhile, as a vanished page above.
    if (revision.gone) return {};
    time = std::move(revision.time);
  }

  PageItem page;
  page.address = std::move(*page_id);
  page.title = std::move(title);
  page.body = *body->if_string();
  page.timestamp = std::move(time);
  page.url = text_at(entry, "fullurl");
  return emit(std::move(page));
}

Result<RunClock> take_wiki_clock(const HttpClient& client, const JsonValue& answer) {
  std::chrono::system_clock::time_point now = client.machine_time();
  TRY_ASSIGN(std::optional<std::string> told, wiki_time_at(answer, "curtimestamp"));
  std::optional<std::string> trusted;
  if (told) trusted = trusted_wiki_clock(*told, now);
  return run_clock(std::move(trusted), now);
}

std::string mark_of(std::string newest, const RunClock& clock) {
  std::string changes = capped_at_clock(std::move(newest), clock.bound);
  if (!clock.wiki) return changes;
  return two_part_cursor(changes, *clock.wiki);
}

namespace {

// The changes time and the anchor a full read's resume marks hold: those of
// the mark it will end with (the newest change before the listing, capped at
// the run's bound, and the wiki's clock, or that time again without one),
// or, on a wiki whose change list is empty, the wiki's clock for both: every
// change made after the read began is at or after it. Nothing without
// either.
std::optional<MediaWikiCursor> resume_base(const std::optional<std::string>& newest_change,
                                           const RunClock& clock) {
  if (newest_change) {
    std::string changes = capped_at_clock(*newest_change, clock.bound);
    std::string anchor = clock.wiki.value_or(changes);
    return MediaWikiCursor{std::move(changes), std::move(anchor)};
  }
  if (clock.wiki) return MediaWikiCursor{*clock.wiki, *clock.wiki};
  return std::nullopt;
}

// Every page of the listing from `from` on; after each batch whose pages
// are all handed, the mark of where the read can be resumed, when it has a
// base. `newest` keeps the greatest revision time listed.
Status read_listing(HttpClient& client, std::string_view wiki, std::string_view name_space,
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

Status read_all_pages(HttpClient& client, std::string_view wiki, std::string_view name_space,
                      const Emit& emit, const std::optional<RunClock>& given_clock) {
  // A full read of a large wiki takes hours. Its mark must not pass an edit
  // made while it ran to a page it had already handed, so it is the wiki's
  // newest change before the listing starts: the next incremental read
  // begins there and hands every page changed since. The wiki's clock, told
  // in the same answer, is the anchor of the next run's re-render scan: a
  // page re-rendered while this read ran has its `touched` at or after it.
  TRY_ASSIGN(JsonValue newest_answer,
             get_api_answer(client, newest_change_address(wiki), FIRST_CHANGE_ANSWER));
  TRY_ASSIGN(std::optional<std::string> newest_change, first_change_time(newest_answer));
  RunClock clock;
  if (given_clock) {
    clock = *given_clock;
  } else {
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

Status read_rest_of_pages(HttpClient& client, std::string_view wiki, const ResumePoint& point,
                          const Emit& emit) {
  std::string newest;
  return read_listing(client, wiki, point.name_space, emit, point.began, point.members, newest);
}

}  // namespace vornik
