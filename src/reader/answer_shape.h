// What an answer of a wiki must hold, declared as plain data, and the check
// of an answer against such a declaration.
//
// A reader that takes an answer apart by looking values up, and passes over
// whatever it does not find, reads an answer of another shape (a proxy's, a
// broken extension's, a cut one) as "nothing here": a run would end as
// complete with pages left out, and a host would remove them. So each
// request's answer is declared once: every member the reader uses, its JSON
// kind, whether it may be absent, and the shape of every entry of a list.
// Members not declared are never looked at (a wiki adds `warnings`,
// `servedby`, `curtimestamp`, ... as it likes).
#ifndef VORNIK_SRC_READER_ANSWER_SHAPE_H_
#define VORNIK_SRC_READER_ANSWER_SHAPE_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json/json_value.h"
#include "base/result.h"

namespace vornik {

// JSON kinds, combined with | where a value may be of several.
enum JsonKinds : unsigned {
  JSON_NULL = 1,
  JSON_BOOLEAN = 2,
  JSON_NUMBER = 4,
  JSON_STRING = 8,
  JSON_LIST = 16,
  JSON_OBJECT = 32,
};

enum class Presence {
  required,
  optional,  // may be absent; when present it must have its shape
  // Required unless the object's `flag` member (see Shape) is true: how a
  // wiki marks an entry it gives without its usual members (a deleted page,
  // a log action hidden from the reader).
  required_unless_flag,
};

struct Shape;

struct MemberShape {
  std::string_view name;  // one member name; nested members are a nested Shape
  const Shape* shape;
  Presence presence = Presence::required;
};

struct Shape {
  // What stands there, for failure texts: "a page object", "a string".
  std::string_view what;
  unsigned kinds;
  // The members of an object value (other members are not looked at).
  std::vector<MemberShape> members = {};
  // The shape of every element of a list, and of every member value of an
  // object, when set.
  const Shape* each = nullptr;
  // A boolean member that, when true, lets required_unless_flag members be
  // absent.
  std::string_view flag = {};
  // A number must be a whole one from 0 to 2^53 (whole_number below).
  bool whole = false;
};

// The scalar shapes.
extern const Shape STRING_SHAPE;
extern const Shape NUMBER_SHAPE;
extern const Shape BOOLEAN_SHAPE;
extern const Shape STRING_OR_NUMBER_SHAPE;
// An id or a namespace: a number whose value is a whole number from 0 to
// 2^53, however it is written (0, 0.0, 1e0 and -0 are all whole).
extern const Shape WHOLE_NUMBER_SHAPE;

// The value of a number that is whole and from 0 to 2^53, as a re-encoding
// proxy or library may write it (12, 12.0, 1.2e1, -0); nothing for any other
// value (a fraction, a negative or larger number, a string, ...). Beyond 2^53
// a double no longer holds every whole number, so two ids could compare equal.
std::optional<std::uint64_t> whole_number(const JsonValue& value);

// Checks `value` against `shape`. Fails with the first mismatch, in the
// order of the declaration (an object's members before the entries of its
// lists), each text beginning with `source` (the request's shown address):
// a value of another JSON kind (naming its path, its kind and the shape's
// `what`), a number that is not whole where the shape says `whole` (naming
// its path and its value), a required member absent, or a member absent from an entry that
// lacks its flag too. A path is dotted from the top of the answer; list
// entries are numbered from 0 (`query.pages.3`). Borrows everything for the
// call only.
Status check_shape(const JsonValue& value, const Shape& shape, std::string_view source);

}  // namespace vornik

#endif  // VORNIK_SRC_READER_ANSWER_SHAPE_H_
