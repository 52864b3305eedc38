// What an api.php answer must look like before the reader trusts it.
//
// MediaWiki reports most refusals (no read right, a bad parameter, a page
// that does not exist) with status 200 and a body {"error":{"code":…,
// "info":…}}. Taken for an ordinary answer, such a body, or any answer of
// another shape (a list, an object without `query`), reads as an empty
// namespace or an empty change list, and a refused run would end as a
// finished one: a host trusting it would drop every page it holds. So every
// shape the reader relies on is checked here, and the wiki's times are
// checked before one of them can become a cursor.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_ANSWER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/http_client.h"
#include "src/reader/answer_shape.h"
#include "src/reader/request_failure_text.h"

namespace vornik {

struct ApiError {
  std::string code;  // e.g. "readapidenied", "badvalue", "nosuchpageid"
  std::string info;  // the wiki's own sentence
};

// The error a top-level `error` object of `answer` reports, if it has one.
// An `error` without a text `code` still counts, with code "unknown".
std::optional<ApiError> api_error(const JsonValue& answer);

// Whether the error says the page asked for is not there (any more): a page
// deleted between its listing and the request for its text.
bool is_vanished_page(const ApiError& error);

// The failure of a request the wiki refused with an `error` answer: the
// shown address, the wiki's code and its words, plus what to do when the
// code is about read permission, which depends on whether the credential
// went out (the client sends none, its token variable is empty, or
// `redirected_to` says redirects led the request away from it), when the
// wiki refused the run file's cursor (badtimestamp), or a namespace it does
// not know. One line: the wiki's texts have their control characters
// escaped.
Failure refusal_failure(const HttpClient& client, std::string_view address, const ApiError& error,
                        const std::optional<std::string>& redirected_to);

// get_wiki_object with MediaWiki's advice (mediawiki_advice.h), then a refusal_failure for an
// answer that carries an `error`, then the check of the answer against `shape`
// (mediawiki_shapes.h), whose failures it passes up.
Result<JsonValue> get_api_answer(HttpClient& client, std::string_view address, const Shape& shape);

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

// Fails when a page entry of a listing answer (at "/query/pages") is of
// another namespace than `name_space`, the one asked: MediaWiki lists only
// the namespace asked, so such an answer is not the wiki's. The text names
// the shown `address` and the entry's `ns` member. An entry without `ns`
// passes.
Status check_listed_namespaces(const HttpClient& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space);

// The same for the rows of a change list asked with rcnamespace (at
// `query.recentchanges`). A row whose action is hidden has no `ns`, and
// passes.
Status check_change_namespaces(const HttpClient& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space);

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
