// Equality of JSON values for the tests' expectations: the program itself
// never compares two parsed values, so this lives beside the tests.
//
// Two values are equal when they are of one kind and hold the same: numbers
// as the reader stores them (u64, i64 or double, so 1 and 1.0 differ),
// arrays element by element, objects member by member in their order.
#ifndef VORNIK_TESTS_SUPPORT_JSON_EQUALITY_H_
#define VORNIK_TESTS_SUPPORT_JSON_EQUALITY_H_

#include <algorithm>

#include "base/json/json_value.h"

namespace vornik {

bool operator==(const JsonValue& a, const JsonValue& b);

inline bool operator==(const JsonMember& a, const JsonMember& b) {
  return a.name == b.name && a.value == b.value;
}

inline bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  if (a.if_bool() || b.if_bool()) return a.if_bool() && b.if_bool() && *a.if_bool() == *b.if_bool();
  if (a.if_u64() || b.if_u64()) return a.if_u64() && b.if_u64() && *a.if_u64() == *b.if_u64();
  if (a.if_i64() || b.if_i64()) return a.if_i64() && b.if_i64() && *a.if_i64() == *b.if_i64();
  if (a.if_double() || b.if_double()) {
    return a.if_double() && b.if_double() && *a.if_double() == *b.if_double();
  }
  if (a.if_string() || b.if_string()) {
    return a.if_string() && b.if_string() && *a.if_string() == *b.if_string();
  }
  if (a.if_array() || b.if_array()) {
    return a.if_array() && b.if_array() && std::ranges::equal(*a.if_array(), *b.if_array());
  }
  return a.if_object() && b.if_object() && std::ranges::equal(*a.if_object(), *b.if_object());
}

}  // namespace vornik

#endif  // VORNIK_TESTS_SUPPORT_JSON_EQUALITY_H_
