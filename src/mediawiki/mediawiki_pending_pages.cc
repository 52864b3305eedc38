/*
 * Gathers page entries arriving in pieces: `index_` maps a page id to its position in `entries_`,
 * so a later piece joins the entry already there.
 */
#include "src/mediawiki/mediawiki_pending_pages.h"

#include <optional>
#include <utility>

#include "base/json/json_path.h"

namespace vornik {
namespace {

JsonValue merged(const JsonValue& known, const JsonValue& more) {
  const JsonObject* old_members = known.if_object();
  const JsonObject* new_members = more.if_object();
  if (old_members == nullptr || new_members == nullptr) return known;
  JsonObject members = *old_members;
  for (const JsonMember& m : *new_members) {
    // Values already held win: {a:1} merged with {a:2, b:3} gives {a:1, b:3}.
    if (known.find(m.name) == nullptr) members.push_back(m);
  }
  return JsonValue(std::move(members));
}

}  // namespace

void PendingPages::add(const JsonValue& entry) {
  std::optional<std::string> id = text_at(entry, "pageid");
  if (!id) {
    entries_.push_back(entry);
    return;
  }
  // The size before the push is the new entry's position.
  auto [at, fresh] = index_.emplace(*id, entries_.size());
  if (fresh) {
    entries_.push_back(entry);
    return;
  }
  entries_[at->second] = merged(entries_[at->second], entry);
}

const JsonValue* PendingPages::find(std::string_view page_id) const {
  auto found = index_.find(page_id);
  return found == index_.end() ? nullptr : &entries_[found->second];
}

// Both go together, since a leftover position would point past the emptied entries.
void PendingPages::clear() {
  entries_.clear();
  index_.clear();
}

}  // namespace vornik
