/*
 * Tells a walk over API answers whether to stop, go on or fail. continuation_of settles this from
 * `continue` alone and copies out the members to send back, while batch_complete reads a separate
 * sign that never ends a walk here. The other functions build text for failures.
 */
#include "src/mediawiki/mediawiki_continuation.h"

#include <algorithm>
#include <utility>

#include "base/json/json_path.h"

namespace vornik {
namespace {

// Three names become "`gapcontinue`, `incontinue` or `rvcontinue`"; a single name stands without a
// separator.
std::string listed(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += "`" + std::string(names[i]) + "`";
  }
  return text;
}

Failure no_way_on(const WikiRequests& client, std::string_view address,
                  std::span<const std::string_view> own) {
  return Failure{shown_address(client, address) + ": the wiki's `continue` holds none of " +
                 listed(own) + ", which this request goes on with: the read cannot tell where " +
                 "the wiki goes on"};
}

}  // namespace

bool batch_complete(const JsonValue& answer) {
  const JsonValue* complete = member(answer, "batchcomplete");
  // A value of another type, such as the text "true", counts as not complete.
  return complete != nullptr && complete->if_bool() != nullptr && *complete->if_bool();
}

Result<std::optional<ContinueMembers>> continuation_of(const WikiRequests& client,
                                                       std::string_view address,
                                                       const JsonValue& answer,
                                                       std::span<const std::string_view> own) {
  const JsonValue* go_on = member(answer, "continue");
  if (go_on == nullptr) return std::optional<ContinueMembers>();
  const JsonObject* object = go_on->if_object();
  ContinueMembers members;
  bool leads_on = false;
  // A `continue` that is not an object leaves `leads_on` false, so it ends in the failure below
  // and is not mistaken for the end of the walk.
  if (object != nullptr) {
    for (const JsonMember& m : *object) {
      const std::string* value = m.value.if_string();
      if (value == nullptr) continue;
      if (std::find(own.begin(), own.end(), m.name) != own.end()) leads_on = true;
      // Every text member is kept, not only those in `own`, because the wiki expects the whole set
      // back. With `rccontinue` as the only own name, a lone `continue` member is copied but still
      // fails.
      members.emplace_back(m.name, *value);
    }
  }
  if (!leads_on) return no_way_on(client, address, own);
  return std::optional<ContinueMembers>(std::move(members));
}

std::string shown_members(const ContinueMembers& members) {
  std::string shown;
  for (const auto& [name, value] : members) {
    // Each pair adds at least "=", so an empty `shown` can only mean the first pair. Values are
    // not percent-encoded here: the result is for reading, not for an address.
    if (!shown.empty()) shown += '&';
    shown += name + "=" + value;
  }
  return shown;
}

}  // namespace vornik
