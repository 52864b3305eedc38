#include "src/reader/answer_shape.h"

#include <cmath>
#include <string>
#include <utility>

#include "base/json/json_writer.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"

namespace vornik {

const Shape STRING_SHAPE{"a string", JSON_STRING};
const Shape NUMBER_SHAPE{"a number", JSON_NUMBER};
const Shape BOOLEAN_SHAPE{"true or false", JSON_BOOLEAN};
const Shape STRING_OR_NUMBER_SHAPE{"a string or a number", JSON_STRING | JSON_NUMBER};
const Shape WHOLE_NUMBER_SHAPE{"a whole number from 0 to 2^53", JSON_NUMBER, {}, nullptr, {}, true};

std::optional<std::uint64_t> whole_number(const JsonValue& value) {
  constexpr std::uint64_t MOST = std::uint64_t{1} << 53;
  if (const std::uint64_t* n = value.if_u64()) {
    if (*n <= MOST) return *n;
    return std::nullopt;
  }
  // The reader keeps a signed integer only for a negative number, and -0.
  if (const std::int64_t* n = value.if_i64()) {
    if (*n == 0) return 0;
    return std::nullopt;
  }
  if (const double* d = value.if_double()) {
    // NaN fails every comparison, and so is refused here too.
    if (!(*d >= 0 && *d <= static_cast<double>(MOST)) || std::floor(*d) != *d) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(*d);
  }
  return std::nullopt;
}

namespace {

unsigned kind_of(const JsonValue& value) {
  if (value.is_null()) return JSON_NULL;
  if (value.is_bool()) return JSON_BOOLEAN;
  if (value.is_number()) return JSON_NUMBER;
  if (value.is_string()) return JSON_STRING;
  if (value.is_array()) return JSON_LIST;
  return JSON_OBJECT;
}

FailureText kind_name(const JsonValue& value) {
  switch (kind_of(value)) {
    case JSON_NULL: return "null";
    case JSON_BOOLEAN: return *value.if_bool() ? "true" : "false";
    case JSON_NUMBER: return "a number";
    case JSON_STRING: return "a string";
    case JSON_LIST: return "a list";
    default: return "an object";
  }
}

// "the wiki's answer" for the top, "the wiki's `{path}`" below it.
FailureText named(std::string_view path) {
  if (path.empty()) return "the wiki's answer";
  return "the wiki's `" + std::string(path) + "`";
}

// `path` "" is the top of the answer.
std::string joined(std::string_view path, std::string_view name) {
  std::string whole(path);
  if (!whole.empty()) whole += '.';
  whole += name;
  return whole;
}

// The wiki chose these names: shown one line long, and quoted whole or not
// at all. Cut, a name could show the start of a credential the wiki echoed,
// which redaction, done on the whole text when it is printed, would no
// longer find.
std::string shown_name(std::string_view name) {
  if (first_characters(name, 200).size() < name.size()) return "(a name of over 200 characters)";
  return escape_for_print(name);
}

// The step from a value to one inside it, kept on the stack while the check
// goes down: the dotted path is spelled out only for a failure, and most
// answers have none.
struct PathStep {
  enum class Kind { member, entry_name, index };
  const PathStep* up;  // nullptr: the value is the top of the answer
  Kind kind;
  std::string_view name;  // a declared member's name, or an entry's as the wiki wrote it
  std::size_t index = 0;  // Kind::index
};

// "" for the top of the answer.
std::string spelled(const PathStep* step) {
  if (step == nullptr) return std::string();
  std::string up = spelled(step->up);
  switch (step->kind) {
    case PathStep::Kind::member: return joined(up, step->name);
    case PathStep::Kind::entry_name: return joined(up, shown_name(step->name));
    case PathStep::Kind::index: return joined(up, std::to_string(step->index));
  }
  return up;
}

Failure wrong_kind(std::string_view source, std::string_view path, const JsonValue& value,
                   const Shape& shape) {
  return Failure{std::string(source) + ": " + named(path) + " is " + kind_name(value) + ", where " +
                 std::string(shape.what) + " stands"};
}

Failure not_whole(std::string_view source, std::string_view path, const JsonValue& value,
                  const Shape& shape) {
  return Failure{std::string(source) + ": " + named(path) + " is " + to_json_text(value) +
                 ", where " + std::string(shape.what) + " stands"};
}

Failure absent_member(std::string_view source, std::string_view path, std::string_view name) {
  return Failure{std::string(source) + ": the wiki's answer has no `" + joined(path, name) + "`"};
}

Failure absent_member_or_flag(std::string_view source, std::string_view path, std::string_view name,
                              std::string_view flag) {
  return Failure{std::string(source) + ": " + named(path) + " has neither `" + std::string(name) +
                 "` nor `" + std::string(flag) + "`"};
}

Status check_at(const JsonValue& value, const Shape& shape, std::string_view source,
                const PathStep* path);

Status check_members(const JsonValue& value, const Shape& shape, std::string_view source,
                     const PathStep* path) {
  bool flagged = false;
  if (!shape.flag.empty()) {
    const JsonValue* flag = value.find(shape.flag);
    flagged = flag != nullptr && flag->if_bool() != nullptr && *flag->if_bool();
  }
  for (const MemberShape& m : shape.members) {
    const JsonValue* found = value.find(m.name);
    if (found == nullptr) {
      if (m.presence == Presence::required) return absent_member(source, spelled(path), m.name);
      if (m.presence == Presence::required_unless_flag && !flagged) {
        return absent_member_or_flag(source, spelled(path), m.name, shape.flag);
      }
      continue;
    }
    const PathStep step{path, PathStep::Kind::member, m.name};
    TRY(check_at(*found, *m.shape, source, &step));
  }
  return {};
}

Status check_entries(const JsonValue& value, const Shape& each, std::string_view source,
                     const PathStep* path) {
  if (const JsonArray* list = value.if_array()) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const PathStep step{path, PathStep::Kind::index, {}, i};
      TRY(check_at((*list)[i], each, source, &step));
    }
    return {};
  }
  if (const JsonObject* object = value.if_object()) {
    for (const JsonMember& m : *object) {
      const PathStep step{path, PathStep::Kind::entry_name, m.name};
      TRY(check_at(m.value, each, source, &step));
    }
  }
  return {};
}

Status check_at(const JsonValue& value, const Shape& shape, std::string_view source,
                const PathStep* path) {
  if ((kind_of(value) & shape.kinds) == 0) return wrong_kind(source, spelled(path), value, shape);
  if (shape.whole && value.is_number() && !whole_number(value)) {
    return not_whole(source, spelled(path), value, shape);
  }
  if (value.is_object() && !shape.members.empty()) {
    TRY(check_members(value, shape, source, path));
  }
  if (shape.each != nullptr) return check_entries(value, *shape.each, source, path);
  return {};
}

}  // namespace

Status check_shape(const JsonValue& value, const Shape& shape, std::string_view source) {
  return check_at(value, shape, source, nullptr);
}

}  // namespace vornik
