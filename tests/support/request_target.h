// A request target as the fake wikis read it: the path, and the query's
// parameters decoded as servers read them ("+" a space, then every %XX), in
// the order sent. Parsing never fails: a parameter
// without "=" has an empty value, and a "%" without two hex digits stays as
// it is. Everything is owned.
#ifndef VORNIK_TESTS_SUPPORT_REQUEST_TARGET_H_
#define VORNIK_TESTS_SUPPORT_REQUEST_TARGET_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornik::test {

// Names and decoded values, in the order sent.
using Parameters = std::vector<std::pair<std::string, std::string>>;

struct RequestTarget {
  std::string target;  // as sent
  std::string path;    // before the "?"
  Parameters parameters;

  // The value of the first parameter of that name, if sent.
  std::optional<std::string> find(std::string_view name) const;
  // The value, or `fallback` when not sent.
  std::string value(std::string_view name, std::string_view fallback = "") const;
  bool has(std::string_view name) const { return find(name).has_value(); }
};

RequestTarget parse_request_target(std::string_view target);

// Decodes the %XX sequences (and nothing else, not even "+") of a query name
// or value.
std::string percent_decode(std::string_view text);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_REQUEST_TARGET_H_
