// The walk over a namespace's listing (the allpages generator), shared by the
// full read and the re-read of re-rendered pages.

#include <map>
#include <set>
#include <utility>

#include "base/json/json_path.h"
#include "src/mediawiki/mediawiki_answer.h"
#include "src/mediawiki/mediawiki_continuation.h"
#include "src/mediawiki/mediawiki_get.h"
#include "src/mediawiki/mediawiki_namespace_check.h"
#include "src/mediawiki/mediawiki_requests.h"
#include "src/mediawiki/mediawiki_shapes.h"
#include "src/mediawiki/mediawiki_steps.h"
#include "src/reader/requested_addresses.h"

namespace vornik {
namespace {

// The entries of a listing whose page information arrives over several
// answers, merged by page id: each later answer adds the members an earlier
// one lacked (a page past the cut has its revision time but no `fullurl` or
// `touched` at first). Kept in the order the pages were first listed.
class PendingPages {
 public:
  // Whether `entry` completed one held before: it brought a member that
  // entry lacked.
  bool add(const JsonValue& entry) {
    std::optional<std::string> id = id_at(entry, "pageid");
    if (!id) {
      entries_.push_back(entry);
      return false;
    }
    auto [at, fresh] = index_.emplace(*id, entries_.size());
    if (fresh) {
      entries_.push_back(entry);
      return false;
    }
    JsonValue& known = entries_[at->second];
    std::size_t before = member_count(known);
    known = merged(known, entry);
    return member_count(known) > before;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const std::vector<JsonValue>& entries() const { return entries_; }
  void clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  static std::size_t member_count(const JsonValue& entry) {
    const JsonObject* members = entry.if_object();
    return members == nullptr ? 0 : members->size();
  }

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

// The most entries one batch may hold before the wiki completes it: a
// hundred times the batch asked. A wiki that goes on adding pages to a batch
// it never completes would otherwise grow the read without bound.
constexpr std::size_t MOST_HELD = 25000;

Failure completes_nothing(const WikiRequests& client, std::string_view address, std::size_t held) {
  return Failure{shown_address(client, address) +
                 ": the wiki's answer leaves its batch incomplete and completes none of the " +
                 std::to_string(held) + " pages held from its earlier answers; the read would " +
                 "never end"};
}

Failure holds_too_many(const WikiRequests& client, std::string_view address) {
  return Failure{shown_address(client, address) + ": the wiki's batch holds more than " +
                 std::to_string(MOST_HELD) + " pages without being complete"};
}

Failure ends_incomplete(const WikiRequests& client, std::string_view address) {
  return Failure{shown_address(client, address) +
                 ": the wiki's answer leaves its batch incomplete (no `batchcomplete`) and has "
                 "no `continue`: the rest of its pages' information never comes"};
}

// MediaWiki lists a page once an answer. An answer naming one twice cannot
// be merged with the next ones: one of the two would be lost.
Status check_each_page_once(const WikiRequests& client, std::string_view address,
                            const std::vector<const JsonValue*>& pages) {
  std::set<std::string> ids;
  for (const JsonValue* entry : pages) {
    std::optional<std::string> id = id_at(*entry, "pageid");
    if (id && !ids.insert(*id).second) {
      return Failure{shown_address(client, address) + ": the wiki's answer lists page " + *id +
                     " twice"};
    }
  }
  return {};
}

}  // namespace

std::string listing_position(const JsonValue& entry) {
  std::optional<std::string> title = text_at(entry, "title");
  if (!title) title = id_at(entry, "pageid");
  return "the listing at \xE2\x80\x9C" + title.value_or("") + "\xE2\x80\x9D";
}

Status walk_page_batches(WikiRequests& client, const PageBatches& batches,
                         const ListingVisit& visit) {
  RequestedAddresses asked;
  ContinueMembers went_on = batches.from;  // what the last answer gave to go on with
  bool after_complete_batch = false;       // the last answer completed its batch
  PendingPages pending;
  for (;;) {
    std::string address = batches.address(went_on);
    TRY(asked.check(client, address, shown_members(went_on)));
    // Only the wiki's own word that the batch is complete makes a point to
    // resume from (an answer cut by the result-size limit goes on inside its
    // batch), and only one that leads somewhere the walk has not been.
    if (after_complete_batch && batches.after_batch) TRY(batches.after_batch(went_on));
    TRY_ASSIGN(JsonValue answer, get_api_answer(client, address, *batches.shape));
    if (!batches.name_space.empty()) {
      TRY(check_listed_namespaces(client, address, answer, batches.name_space));
    }
    std::vector<const JsonValue*> pages = listed_pages(answer);
    TRY(check_each_page_once(client, address, pages));
    bool complete = batch_complete(answer);
    if (complete && pending.empty()) {
      for (const JsonValue* entry : pages) TRY(visit(*entry));
    } else {
      bool held = !pending.empty();
      bool completed_some = false;
      for (const JsonValue* entry : pages) completed_some = pending.add(*entry) || completed_some;
      if (complete) {
        for (const JsonValue& entry : pending.entries()) TRY(visit(entry));
        pending.clear();
      } else if (held && !completed_some) {
        return completes_nothing(client, address, pending.size());
      } else if (pending.size() > MOST_HELD) {
        return holds_too_many(client, address);
      }
    }
    TRY_ASSIGN(std::optional<ContinueMembers> next,
               continuation_of(client, address, answer, batches.continues_with));
    if (!next) {
      if (!pending.empty()) return ends_incomplete(client, address);
      return {};
    }
    after_complete_batch = complete;
    went_on = std::move(*next);
  }
}

Status walk_listing(WikiRequests& client, std::string_view wiki, std::string_view name_space,
                    const ListingVisit& visit, const ContinueMembers& from,
                    const BatchDone& after_batch) {
  PageBatches batches{
      [&](const ContinueMembers& members) { return all_pages_address(wiki, name_space, members); },
      LISTING_CONTINUES,
      &LISTING_ANSWER,
      name_space,
      from,
      after_batch};
  return walk_page_batches(client, batches, visit);
}

}  // namespace vornik
