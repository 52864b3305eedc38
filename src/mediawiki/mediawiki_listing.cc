// The walk over a namespace's listing (the allpages generator), shared by the
// full read and the re-read of re-rendered pages.

#include <map>
#include <utility>

#include "base/json/json_path.h"
#include "src/mediawiki/mediawiki_answer.h"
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

// The members of `continue` that MediaWiki asks to be sent back: all of
// them are texts.
ContinueMembers continue_members(const JsonValue& answer) {
  ContinueMembers members;
  const JsonValue* go_on = member(answer, "continue");
  const JsonObject* object = go_on != nullptr ? go_on->if_object() : nullptr;
  if (object == nullptr) return members;
  for (const JsonMember& m : *object) {
    if (const std::string* value = m.value.if_string()) {
      members.emplace_back(m.name, *value);
    }
  }
  return members;
}

std::string shown_members(const ContinueMembers& members) {
  std::string shown;
  for (const auto& [name, value] : members) {
    if (!shown.empty()) shown += '&';
    shown += name + "=" + value;
  }
  return shown;
}

// The entries of a listing whose page information arrives over several
// answers, merged by page id: each later answer adds the members an earlier
// one lacked (a page past the cut has its revision time but no `fullurl` or
// `touched` at first). Kept in the order the pages were first listed.
class PendingPages {
 public:
  void add(const JsonValue& entry) {
    std::optional<std::string> id = text_at(entry, "pageid");
    if (!id) {
      entries_.push_back(entry);
      return;
    }
    auto [at, fresh] = index_.emplace(*id, entries_.size());
    if (fresh) {
      entries_.push_back(entry);
      return;
    }
    entries_[at->second] = merged(entries_[at->second], entry);
  }
  bool empty() const { return entries_.empty(); }
  const std::vector<JsonValue>& entries() const { return entries_; }
  void clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  static JsonValue merged(const JsonValue& known, const JsonValue& more) {
    const JsonObject* old_members = known.if_object();
    const JsonObject* new_members = more.if_object();
    if (old_members == nullptr || new_members == nullptr) return known;
    JsonObject members = *old_members;
    for (const JsonMember& m : *new_members) {
      if (known.find(m.name) == nullptr) members.push_back(m);
    }
    return JsonValue(std::move(members));
  }

  std::vector<JsonValue> entries_;
  std::map<std::string, std::size_t> index_;
};

// An entry of another namespace is no page of the corpus; one without `ns`
// is taken as the wiki listed it.
Status visit_in_namespace(const JsonValue& entry, std::string_view name_space,
                          const ListingVisit& visit) {
  std::optional<std::string> entry_space = text_at(entry, "ns");
  if (entry_space && *entry_space != name_space) return {};
  return visit(entry);
}

}  // namespace

std::string listing_position(const JsonValue& entry) {
  std::optional<std::string> title = text_at(entry, "title");
  if (!title) title = text_at(entry, "pageid");
  return "the listing at \xE2\x80\x9C" + title.value_or("") + "\xE2\x80\x9D";
}

Status walk_listing(HttpClient& client, std::string_view wiki, std::string_view name_space,
                    const ListingVisit& visit) {
  RequestedAddresses asked;
  std::string address = all_pages_address(wiki, name_space, std::nullopt);
  std::string went_on_with;  // what the last answer gave to go on with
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
