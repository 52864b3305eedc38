// The descriptions a JSON reading failure may carry before " at line L column
// C", written out independently of the reader so that tests and the fuzz
// target catch a misspelt or unlisted one.
#ifndef VORNIK_TESTS_SUPPORT_JSON_FAILURE_DESCRIPTIONS_H_
#define VORNIK_TESTS_SUPPORT_JSON_FAILURE_DESCRIPTIONS_H_

#include <string_view>

namespace vornik::test {

inline constexpr std::string_view JSON_FAILURE_DESCRIPTIONS[] = {
    "EOF while parsing a list",
    "EOF while parsing an object",
    "EOF while parsing a string",
    "EOF while parsing a value",
    "expected `:`",
    "expected `,` or `]`",
    "expected `,` or `}`",
    "expected ident",
    "expected value",
    "expected `\"`",
    "invalid escape",
    "invalid number",
    "number out of range",
    "invalid unicode code point",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "key must be a string",
    "lone leading surrogate in hex escape",
    "trailing comma",
    "trailing characters",
    "unexpected end of hex escape",
    "recursion limit exceeded",
};

inline bool is_json_failure_description(std::string_view text) {
  for (std::string_view known : JSON_FAILURE_DESCRIPTIONS) {
    if (text == known) return true;
  }
  return false;
}

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_JSON_FAILURE_DESCRIPTIONS_H_
