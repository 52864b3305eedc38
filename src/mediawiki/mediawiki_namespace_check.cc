/*
 * Compares the `ns` of listed entries with the namespace asked and stops at the first that
 * differs. The two public checks differ only in where they find entries, and share one comparison
 * that builds the failure from the path they give it.
 */
#include "src/mediawiki/mediawiki_namespace_check.h"

#include <string>

#include "base/json/json_path.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"
#include "src/mediawiki/mediawiki_answer.h"

namespace vornik {
namespace {

Failure another_namespace(const WikiRequests& client, std::string_view address,
                          const std::string& path, std::string_view found,
                          std::string_view name_space) {
  return Failure{shown_address(client, address) + ": the wiki's `" + path + "` is " +
                 std::string(found) + ", not the namespace asked (" + std::string(name_space) +
                 ")"};
}

// `entry` at `path`: its `ns`, when it has one, must be `name_space`.
Status check_entry_namespace(const WikiRequests& client, std::string_view address,
                             const JsonValue& entry, const std::string& path,
                             std::string_view name_space) {
  // Compared as text: an entry with `ns` 4 passes when "4" was asked, and fails when "0" was.
  std::optional<std::string> found = id_at(entry, "ns");
  if (!found || *found == name_space) return {};
  return another_namespace(client, address, path + ".ns", *found, name_space);
}

}  // namespace

Status check_listed_namespaces(const WikiRequests& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space) {
  const JsonValue* found = pointer(answer, "/query/pages");
  // An answer without `query.pages` lists nothing, so there is nothing to refuse.
  if (found == nullptr) return {};
  if (const JsonArray* list = found->if_array()) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      TRY(check_entry_namespace(client, address, (*list)[i], "query.pages." + std::to_string(i),
                                name_space));
    }
  } else if (const JsonObject* object = found->if_object()) {
    for (const JsonMember& m : *object) {
      // The name comes from the wiki's answer, so it is cut to 200 characters and escaped before
      // it can reach the failure text.
      std::string name = escape_for_print(first_characters(m.name, 200));
      TRY(check_entry_namespace(client, address, m.value, "query.pages." + name, name_space));
    }
  }
  return {};
}

Status check_change_namespaces(const WikiRequests& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space) {
  const JsonArray& rows = query_list(answer, "recentchanges");
  // Counted from zero, so a mismatch in the third row is reported at query.recentchanges.2.ns.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    TRY(check_entry_namespace(client, address, rows[i], "query.recentchanges." + std::to_string(i),
                              name_space));
  }
  return {};
}

}  // namespace vornik
