#include "base/json/json_value.h"

#include <algorithm>

namespace vornik {

JsonValue::JsonValue(std::int64_t n) {
  if (n < 0) {
    storage_ = n;
  } else {
    storage_ = static_cast<std::uint64_t>(n);
  }
}

JsonValue::JsonValue(JsonObject members) {
  // Members already in order with unique names (as the JSON reader hands them
  // over) are kept as they are.
  auto unordered = std::adjacent_find(
      members.begin(), members.end(),
      [](const JsonMember& a, const JsonMember& b) { return !(a.name < b.name); });
  if (unordered == members.end()) {
    storage_ = std::move(members);
    return;
  }
  // Stable sort keeps equal names in source order; then the last of each run
  // of equal names is the one that stays.
  std::stable_sort(members.begin(), members.end(),
                   [](const JsonMember& a, const JsonMember& b) { return a.name < b.name; });
  JsonObject unique;
  unique.reserve(members.size());
  for (auto& m : members) {
    if (!unique.empty() && unique.back().name == m.name) {
      unique.back().value = std::move(m.value);
    } else {
      unique.push_back(std::move(m));
    }
  }
  storage_ = std::move(unique);
}

const JsonValue* JsonValue::find(std::string_view name) const {
  const JsonObject* object = if_object();
  if (object == nullptr) return nullptr;
  auto it = std::lower_bound(object->begin(), object->end(), name,
                             [](const JsonMember& m, std::string_view n) { return m.name < n; });
  if (it == object->end() || it->name != name) return nullptr;
  return &it->value;
}

}  // namespace vornik
