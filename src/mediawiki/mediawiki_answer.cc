/*
 * Takes single values out of a parsed api.php answer: pages, ids, lists and times. Pages and lists
 * are borrowed from the answer, which must outlive them, while ids and times are returned as their
 * own strings. An absent id or time is an empty optional, and only a time in the wrong form is a
 * Failure.
 */
#include "src/mediawiki/mediawiki_answer.h"

#include <utility>

#include "base/json/json_path.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"
#include "src/date/timestamp.h"
#include "src/reader/answer_shape.h"

namespace vornik {

std::optional<std::string> id_at(const JsonValue& value, std::string_view path) {
  const JsonValue* found = find_path(value, path);
  if (found == nullptr) return std::nullopt;
  std::optional<std::uint64_t> number = whole_number(*found);
  if (!number) return std::nullopt;
  // Printing the number again gives one spelling, so 12 and 12.0 both become "12" and match as
  // text.
  return std::to_string(*number);
}

std::vector<const JsonValue*> listed_pages(const JsonValue& answer) {
  std::vector<const JsonValue*> pages;
  const JsonValue* found = pointer(answer, "/query/pages");
  if (found == nullptr) return pages;
  if (const JsonArray* list = found->if_array()) {
    // Taken by reference, since the address of a loop copy would dangle.
    for (const JsonValue& page : *list) pages.push_back(&page);
  } else if (const JsonObject* object = found->if_object()) {
    // JsonObject keeps its members in byte order of their names already.
    for (const JsonMember& m : *object) pages.push_back(&m.value);
  }
  return pages;
}

const JsonArray& query_list(const JsonValue& answer, std::string_view name) {
  const JsonValue* query = member(answer, "query");
  const JsonValue* found = query == nullptr ? nullptr : member(*query, name);
  const JsonArray* list = found == nullptr ? nullptr : found->if_array();
  // Must not return, as the next line dereferences the list.
  if (list == nullptr) abort_on_misuse("a list that the answer's shape check did not ensure");
  return *list;
}

Result<std::optional<std::string>> wiki_time_at(const JsonValue& value, std::string_view path) {
  std::optional<std::string> time = text_at(value, path);
  // No time at all passes through here as a success holding nothing.
  if (!time || has_canonical_form(*time)) return time;
  // Quoted whole or not at all: a cut could leave the start of a credential
  // the wiki echoed, which redaction, done when the text is printed, would
  // no longer find.
  if (first_characters(*time, 200).size() < time->size()) {
    // Reached when the 200-character prefix has fewer bytes than the whole: 201 digits give 200 <
    // 201, while 200 two-byte characters are not cut and are quoted.
    return Failure{"the wiki's `" + std::string(path) +
                   "` is a text of more than 200 characters, not a time of the form "
                   "YYYY-MM-DDTHH:MM:SSZ"};
  }
  return Failure{"the wiki's `" + std::string(path) + "` is \"" + escape_for_print(*time) +
                 "\", not a time of the form YYYY-MM-DDTHH:MM:SSZ"};
}

Result<std::optional<std::string>> first_change_time(const JsonValue& answer) {
  const JsonArray& changes = query_list(answer, "recentchanges");
  // An empty list has no front() to read.
  if (changes.empty()) return std::optional<std::string>();
  return wiki_time_at(changes.front(), "timestamp");
}

}  // namespace vornik
