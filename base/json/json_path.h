// Lookups inside a JSON value. Returned pointers borrow from the value and
// stay valid while it lives. None fails: a lookup that finds nothing says
// so with nullptr or nothing, and what that means is the caller's to say
// (a reader checks an answer against its declared shape first,
// src/reader/answer_shape.h).
#ifndef VORNIK_BASE_JSON_JSON_PATH_H_
#define VORNIK_BASE_JSON_JSON_PATH_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/json/json_value.h"

namespace vornik {

// Dotted path: segments split at every "."; an index segment ("+"? digits,
// fitting u64) steps into an array only, any other segment names a member.
const JsonValue* find_path(const JsonValue& value, std::string_view path);

// A string's text, a number's decimal text (integers plain, floats shortest
// round-trip with a fraction or exponent); nothing for any other kind.
std::optional<std::string> text_at(const JsonValue& value, std::string_view path);

const JsonValue* member(const JsonValue& value, std::string_view name);

// JSON Pointer (RFC 6901).
const JsonValue* pointer(const JsonValue& value, std::string_view pointer_text);

}  // namespace vornik

#endif  // VORNIK_BASE_JSON_JSON_PATH_H_
