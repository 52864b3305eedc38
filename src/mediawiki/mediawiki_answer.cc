#include "src/mediawiki/mediawiki_answer.h"

#include <utility>

#include "base/json/json_path.h"
#include "base/text/printable.h"
#include "base/text/redaction.h"
#include "base/text/utf8.h"
#include "src/date/timestamp.h"
#include "src/mediawiki/mediawiki_advice.h"

namespace vornik {
namespace {

// Codes by which a wiki says the reader may not read: the remedy is a
// credential, not a change of the request.
bool is_permission_error(std::string_view code) {
  return code == "readapidenied" || code == "permissiondenied" || code == "badaccess-groups" ||
         code.starts_with("mwoauth-");
}

// What to do about a refused read. A credential that never went out (left
// behind on a redirect) is the thing to fix before anything about the wiki.
FailureText permission_remedy(const HttpClient& client,
                              const std::optional<std::string>& redirected_to) {
  if (redirected_to) return "; " + describe_refused_redirect(*redirected_to, MEDIAWIKI_ADVICE);
  if (!client.authorization()) {
    return ". This wiki lets only signed-in users read: give the run a "
           "credential with `token = \"env:NAME\"` and NAME set in the "
           "environment";
  }
  return ". The wiki did not accept the credential of `token`: check its "
         "value, and that the wiki has an extension or a server in front of "
         "it that accepts it (MediaWiki itself reads no Authorization header)";
}

// The wiki reads the cursor as rcstart or lestart: a refused timestamp is
// the run file's, not the wiki's fault.
FailureText describe_refused_cursor() {
  return "; the run file's `cursor` is not a time the wiki reads: write the "
         "cursor of the last `mark` unchanged, or remove `cursor` to read "
         "every page";
}

// A namespace parameter the wiki does not know comes from the run file's
// `space`.
FailureText describe_refused_namespace() {
  return "; check `space`: this wiki has no namespace of that number";
}

Failure another_namespace(const HttpClient& client, std::string_view address,
                          const std::string& path, std::string_view found,
                          std::string_view name_space) {
  return Failure{shown_address(client, address) + ": the wiki's `" + path + "` is " +
                 std::string(found) + ", not the namespace asked (" + std::string(name_space) +
                 ")"};
}

// `entry` at `path`: its `ns`, when it has one, must be `name_space`.
Status check_entry_namespace(const HttpClient& client, std::string_view address,
                             const JsonValue& entry, const std::string& path,
                             std::string_view name_space) {
  std::optional<std::string> found = id_at(entry, "ns");
  if (!found || *found == name_space) return {};
  return another_namespace(client, address, path + ".ns", *found, name_space);
}

}  // namespace

std::optional<std::string> id_at(const JsonValue& value, std::string_view path) {
  const JsonValue* found = find_path(value, path);
  if (found == nullptr) return std::nullopt;
  std::optional<std::uint64_t> number = whole_number(*found);
  if (!number) return std::nullopt;
  return std::to_string(*number);
}

Status check_listed_namespaces(const HttpClient& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space) {
  const JsonValue* found = pointer(answer, "/query/pages");
  if (found == nullptr) return {};
  if (const JsonArray* list = found->if_array()) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      TRY(check_entry_namespace(client, address, (*list)[i], "query.pages." + std::to_string(i),
                                name_space));
    }
  } else if (const JsonObject* object = found->if_object()) {
    for (const JsonMember& m : *object) {
      std::string name = escape_for_print(first_characters(m.name, 200));
      TRY(check_entry_namespace(client, address, m.value, "query.pages." + name, name_space));
    }
  }
  return {};
}

Status check_change_namespaces(const HttpClient& client, std::string_view address,
                               const JsonValue& answer, std::string_view name_space) {
  const JsonArray& rows = query_list(answer, "recentchanges");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    TRY(check_entry_namespace(client, address, rows[i], "query.recentchanges." + std::to_string(i),
                              name_space));
  }
  return {};
}

std::optional<ApiError> api_error(const JsonValue& answer) {
  const JsonValue* error = member(answer, "error");
  if (error == nullptr) return std::nullopt;
  ApiError found;
  found.code = text_at(*error, "code").value_or("unknown");
  found.info = text_at(*error, "info").value_or("");
  return found;
}

bool is_vanished_page(const ApiError& error) {
  return error.code == "nosuchpageid" || error.code == "missingtitle";
}

Failure refusal_failure(const HttpClient& client, std::string_view address, const ApiError& error,
                        const std::optional<std::string>& redirected_to) {
  std::string text = shown_address(client, address);
  text += ": the wiki refused the request: ";
  text += redacted_for_print(error.code, client.secret_forms());
  if (!error.info.empty()) {
    text += " \xE2\x80\x94 ";
    text += redacted_for_print(error.info, client.secret_forms());
  }
  std::string remedy;
  if (is_permission_error(error.code)) {
    remedy = permission_remedy(client, redirected_to);
  } else if (error.code == "badtimestamp") {
    remedy = describe_refused_cursor();
  } else if (error.code == "badvalue" && error.info.find("namespace") != std::string::npos) {
    remedy = describe_refused_namespace();
  }
  if (!remedy.empty()) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    text += redacted_for_print(remedy, client.secret_forms());
  }
  return Failure{std::move(text)};
}

Result<JsonValue> get_api_answer(HttpClient& client, std::string_view address, const Shape& shape) {
  TRY_ASSIGN(JsonAnswer answer, get_wiki_object(client, address, MEDIAWIKI_ADVICE));
  if (std::optional<ApiError> error = api_error(answer.json)) {
    return refusal_failure(client, address, *error, answer.redirected_to);
  }
  TRY(check_shape(answer.json, shape, shown_address(client, address)));
  return std::move(answer.json);
}

std::vector<const JsonValue*> listed_pages(const JsonValue& answer) {
  std::vector<const JsonValue*> pages;
  const JsonValue* found = pointer(answer, "/query/pages");
  if (found == nullptr) return pages;
  if (const JsonArray* list = found->if_array()) {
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
  if (list == nullptr) abort_on_misuse("a list that the answer's shape check did not ensure");
  return *list;
}

Result<std::optional<std::string>> wiki_time_at(const JsonValue& value, std::string_view path) {
  std::optional<std::string> time = text_at(value, path);
  if (!time || has_canonical_form(*time)) return time;
  // Quoted whole or not at all: a cut could leave the start of a credential
  // the wiki echoed, which redaction, done when the text is printed, would
  // no longer find.
  if (first_characters(*time, 200).size() < time->size()) {
    return Failure{"the wiki's `" + std::string(path) +
                   "` is a text of more than 200 characters, not a time of the form "
                   "YYYY-MM-DDTHH:MM:SSZ"};
  }
  return Failure{"the wiki's `" + std::string(path) + "` is \"" + escape_for_print(*time) +
                 "\", not a time of the form YYYY-MM-DDTHH:MM:SSZ"};
}

Result<std::optional<std::string>> first_change_time(const JsonValue& answer) {
  const JsonArray& changes = query_list(answer, "recentchanges");
  if (changes.empty()) return std::optional<std::string>();
  return wiki_time_at(changes.front(), "timestamp");
}

}  // namespace vornik
