// The walk over a namespace's listing (the allpages generator), shared by the
// full read and the re-read of re-rendered pages.

#include <utility>

#include "base/json/json_path.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_pending_pages.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/reader/requested_addresses.h"

namespace vornik {
namespace {

// Whether an answer brings the whole information of the pages it lists.
// MediaWiki says so with `batchcomplete`. An answer cut by the wiki's
// result-size limit has none, and its `continue` goes on with a property
// (`incontinue`, `rvcontinue`) of the same pages rather than only with the
// next pages (`gapcontinue`); ended there, the rest of the namespace would
// never be listed.
bool completes_its_pages(const JsonValue& answer) {
  if (member(answer, "batchcomplete") != nullptr) return true;
  const JsonValue* go_on = member(answer, "continue");
  const JsonObject* members = go_on != nullptr ? go_on->if_object() : nullptr;
  if (members == nullptr) return true;
  for (const JsonMember& m : *members) {
    if (m.name != "gapcontinue" && m.name != "continue") return false;
  }
  return true;
}

// An entry of another namespace is no page of the corpus; one without `ns`
// is taken as the wiki listed it.
Status visit_in_namespace(const JsonValue& entry, std::string_view name_space,
                          const ListingVisit& visit) {
  std::optional<std::string> entry_space = text_at(entry, "ns");
  if (entry_space && *entry_space != name_space) return {};
  return visit(entry);
}

}  // namespace

Status walk_listing(HttpClient& client, std::string_view wiki, std::string_view name_space,
                    const ListingVisit& visit, const ContinueMembers& from,
                    const BatchDone& after_batch) {
  RequestedAddresses asked;
  std::string address = from.empty() ? all_pages_address(wiki, name_space, std::nullopt)
                                     : all_pages_address(wiki, name_space, from);
  std::string went_on_with = shown_members(from);  // what the last answer gave to go on with
  PendingPages pending;
  for (;;) {
    TRY(asked.check(client, address, went_on_with));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, LISTING_ANSWER));
    std::vector<const JsonValue*> pages = listed_pages(answer);
    bool complete = completes_its_pages(answer);
    if (complete && pending.empty()) {
      for (const JsonValue* entry : pages) TRY(visit_in_namespace(*entry, name_space, visit));
    } else {
      for (const JsonValue* entry : pages) pending.add(*entry);
      if (complete) {
        for (const JsonValue& entry : pending.entries()) {
          TRY(visit_in_namespace(entry, name_space, visit));
        }
        pending.clear();
      }
    }
    if (complete) {
      std::optional<std::string> next = text_at(answer, "continue.gapcontinue");
      if (!next) return {};
      // Only the wiki's own word that the batch is complete makes a point
      // to resume from: an answer cut by the result-size limit continues
      // inside its batch.
      const JsonValue* batch_complete = member(answer, "batchcomplete");
      if (after_batch && batch_complete != nullptr && batch_complete->if_bool() != nullptr &&
          *batch_complete->if_bool()) {
        TRY(after_batch(continue_members(answer)));
      }
      address = all_pages_address(wiki, name_space, next);
      went_on_with = std::move(*next);
    } else {
      ContinueMembers members = continue_members(answer);
      address = all_pages_address(wiki, name_space, members);
      went_on_with = shown_members(members);
    }
  }
}

}  // namespace vornik
