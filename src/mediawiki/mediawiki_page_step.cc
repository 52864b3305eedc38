#include "src/mediawiki/mediawiki_page_step.h"

#include <utility>

#include "base/json/json_path.h"
#include "base/text/redaction.h"
#include "src/mediawiki/mediawiki_advice.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_get.h"
#include "src/mediawiki/mediawiki_refusal.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/reader/wiki_get.h"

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

Failure unrendered_page(const WikiRequests& client, std::string_view page_id,
                        const Unrendered& why) {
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
Failure parsed_another_page(const WikiRequests& client, std::string_view address,
                            std::string_view asked, std::string_view answered) {
  return Failure{shown_address(client, address) + ": the wiki's answer is about page " +
                 std::string(answered) + ", not the asked page " + std::string(asked)};
}

Failure revision_not_listed(const WikiRequests& client, std::string_view address,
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
Result<RenderedRevision> revision_time(WikiRequests& client, std::string_view wiki,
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

Status read_one_page(WikiRequests& client, std::string_view wiki, const JsonValue& entry,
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

}  // namespace vornik
