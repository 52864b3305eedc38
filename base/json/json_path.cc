#include "base/json/json_path.h"

#include <cstdint>

#include "base/json/json_writer.h"
#include "base/text/ascii.h"

namespace vornik {
namespace {

// Decimal digits only, as an u64; nothing when empty, not all digits, or
// too large.
std::optional<std::uint64_t> parse_digits(std::string_view digits) {
  return decimal_number(digits, UINT64_MAX);
}

// A dotted-path segment is an index when it is an optional "+" and digits
// that fit in 64 bits; every other segment is a member name.
std::optional<std::uint64_t> path_index(std::string_view segment) {
  if (!segment.empty() && segment[0] == '+') segment.remove_prefix(1);
  return parse_digits(segment);
}

const JsonValue* element(const JsonValue& value, std::uint64_t index) {
  const JsonArray* array = value.if_array();
  if (array == nullptr || index >= array->size()) return nullptr;
  return &(*array)[static_cast<std::size_t>(index)];
}

// A JSON Pointer reference token with "~1" and "~0" undone; nothing when a
// "~" is followed by anything else.
std::optional<std::string> unescape_token(std::string_view token) {
  std::string name;
  name.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '~') {
      name += token[i];
      continue;
    }
    if (i + 1 == token.size()) return std::nullopt;
    char next = token[++i];
    if (next == '0') {
      name += '~';
    } else if (next == '1') {
      name += '/';
    } else {
      return std::nullopt;
    }
  }
  return name;
}

// A pointer's array index: "0", or digits without a leading zero.
std::optional<std::uint64_t> pointer_index(std::string_view token) {
  if (token.size() > 1 && token[0] == '0') return std::nullopt;
  return parse_digits(token);
}

const JsonValue* pointer_step(const JsonValue& value, std::string_view token) {
  if (value.is_array()) {
    std::optional<std::uint64_t> index = pointer_index(token);
    return index ? element(value, *index) : nullptr;
  }
  if (!value.is_object()) return nullptr;
  std::optional<std::string> name = unescape_token(token);
  return name ? value.find(*name) : nullptr;
}

}  // namespace

const JsonValue* find_path(const JsonValue& value, std::string_view path) {
  const JsonValue* current = &value;
  for (;;) {
    std::size_t dot = path.find('.');
    std::string_view segment = path.substr(0, dot);
    if (std::optional<std::uint64_t> index = path_index(segment)) {
      current = element(*current, *index);
    } else {
      current = current->find(segment);
    }
    if (current == nullptr || dot == std::string_view::npos) return current;
    path.remove_prefix(dot + 1);
  }
}

std::optional<std::string> text_at(const JsonValue& value, std::string_view path) {
  const JsonValue* found = find_path(value, path);
  if (found == nullptr) return std::nullopt;
  if (const std::string* s = found->if_string()) return *s;
  if (const std::uint64_t* u = found->if_u64()) return std::to_string(*u);
  if (const std::int64_t* i = found->if_i64()) return std::to_string(*i);
  if (const double* d = found->if_double()) return format_json_double(*d);
  return std::nullopt;
}

const JsonValue* member(const JsonValue& value, std::string_view name) { return value.find(name); }

const JsonValue* pointer(const JsonValue& value, std::string_view pointer_text) {
  if (pointer_text.empty()) return &value;
  if (pointer_text[0] != '/') return nullptr;
  const JsonValue* current = &value;
  std::string_view rest = pointer_text.substr(1);
  for (;;) {
    std::size_t slash = rest.find('/');
    current = pointer_step(*current, rest.substr(0, slash));
    if (current == nullptr || slash == std::string_view::npos) return current;
    rest.remove_prefix(slash + 1);
  }
}

}  // namespace vornik
