// The values the reader takes from an api.php answer whose shape it checked
// (mediawiki_shapes.h): the pages listed, ids and namespaces as whole
// numbers, the lists of a query, and the wiki's times, checked before one
// of them can become a cursor.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_value.h"
#include "base/result.h"

namespace vornik {

// The pages of a query answer that matched LISTING_ANSWER or
// PAGE_INFO_ANSWER, at "/query/pages": a list in its order, an object's
// member values in byte order of their names, none when the answer has no
// `query` (an empty namespace answers {"batchcomplete":true} alone). The
// pointers borrow from `answer`.
std::vector<const JsonValue*> listed_pages(const JsonValue& answer);

// The decimal text of the whole number at `path` of `value` (an id or a
// namespace its shape declared WHOLE_NUMBER_SHAPE): "12" for 12, 12.0 or
// 1.2e1; nothing when there is none or it is not whole. Ids and namespaces
// are compared as these texts, never as the wiki wrote them.
std::optional<std::string> id_at(const JsonValue& value, std::string_view path);

// The list at `query.{name}` of an answer whose shape check ensured it
// (CHANGES_ANSWER, MOVE_LOG_ANSWER, FIRST_CHANGE_ANSWER); borrowed from
// `answer`. Aborts, as a programming error, on any other answer.
const JsonArray& query_list(const JsonValue& answer, std::string_view name);

// The text at `path` of `value` when it is one of the wiki's times, in the
// wiki's own form YYYY-MM-DDTHH:MM:SSZ (the calendar is not checked);
// nothing when there is none. Such times are compared as text and one of
// them becomes the cursor the host writes into its next run file, so any
// other text fails, quoting it (cut to 200 characters, control characters
// escaped) or, when longer, saying so.
Result<std::optional<std::string>> wiki_time_at(const JsonValue& value, std::string_view path);

// The time of the first entry of a change-list answer (a one-entry list
// asked oldest or newest first); nothing when the list is empty or its entry
// has no time, for an answer that matched FIRST_CHANGE_ANSWER or
// CHANGES_ANSWER. Failures: wiki_time_at's.
Result<std::optional<std::string>> first_change_time(const JsonValue& answer);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_
