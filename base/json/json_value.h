// A parsed JSON value. Objects keep their members sorted by the bytes of their
// names, each name once, so iterating an object visits members in name order
// and lookup is a binary search. A value owns everything inside it; lookups
// return pointers or references that stay valid while the value lives and is
// not modified.
#ifndef VORNIK_BASE_JSON_JSON_VALUE_H_
#define VORNIK_BASE_JSON_JSON_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vornik {

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
// Sorted by name (byte order), names unique. Build one through JsonValue's
// object constructor, which establishes that order.
using JsonObject = std::vector<JsonMember>;

class JsonValue {
 public:
  // The inline constructors are defined below JsonMember: the variant can
  // only be built once all its alternatives are complete types.
  JsonValue();
  JsonValue(std::nullptr_t);
  JsonValue(bool b);
  JsonValue(std::uint64_t n);
  // A non-negative value is stored as u64, so equal numbers compare equal.
  JsonValue(std::int64_t n);
  JsonValue(double d);
  JsonValue(std::string s);
  JsonValue(std::string_view s);
  JsonValue(const char* s);
  JsonValue(JsonArray a);
  // Sorts the members by name; of two members with one name the later wins.
  JsonValue(JsonObject members);

  bool is_null() const { return storage_.index() == 0; }
  bool is_bool() const { return storage_.index() == 1; }
  bool is_number() const {
    auto i = storage_.index();
    return i >= 2 && i <= 4;
  }
  bool is_string() const { return storage_.index() == 5; }
  bool is_array() const { return storage_.index() == 6; }
  bool is_object() const { return storage_.index() == 7; }

  // Each returns nullptr when the value is of another kind. A number is
  // exactly one of u64 (non-negative integers), i64 (negative integers only)
  // and double (everything else).
  const bool* if_bool() const { return std::get_if<bool>(&storage_); }
  const std::uint64_t* if_u64() const { return std::get_if<std::uint64_t>(&storage_); }
  const std::int64_t* if_i64() const { return std::get_if<std::int64_t>(&storage_); }
  const double* if_double() const { return std::get_if<double>(&storage_); }
  const std::string* if_string() const { return std::get_if<std::string>(&storage_); }
  const JsonArray* if_array() const { return std::get_if<JsonArray>(&storage_); }
  const JsonObject* if_object() const { return std::get_if<JsonObject>(&storage_); }

  // The value of the member with exactly this name, or nullptr when this is
  // not an object or has no such member.
  const JsonValue* find(std::string_view name) const;

 private:
  using Storage = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double,
                               std::string, JsonArray, JsonObject>;

  Storage storage_;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

inline JsonValue::JsonValue() : storage_(nullptr) {}
inline JsonValue::JsonValue(std::nullptr_t) : storage_(nullptr) {}
inline JsonValue::JsonValue(bool b) : storage_(b) {}
inline JsonValue::JsonValue(std::uint64_t n) : storage_(n) {}
inline JsonValue::JsonValue(double d) : storage_(d) {}
inline JsonValue::JsonValue(std::string s) : storage_(std::move(s)) {}
inline JsonValue::JsonValue(std::string_view s) : storage_(std::string(s)) {}
inline JsonValue::JsonValue(const char* s) : storage_(std::string(s)) {}
inline JsonValue::JsonValue(JsonArray a) : storage_(std::move(a)) {}

}  // namespace vornik

#endif  // VORNIK_BASE_JSON_JSON_VALUE_H_
