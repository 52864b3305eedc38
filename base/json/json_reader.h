// The JSON reader (RFC 8259). A failure says what was wrong and the line and
// column where reading stopped: the input ended inside a value, a list, an
// object or a string; a value, a literal, a separator, a quote or a string
// key was expected; a comma trails; characters follow the value; an escape,
// a number or a code point is malformed, or a number is out of range; a
// control character stands in a string; or arrays and objects nest deeper
// than 127, which fails without deep recursion. doc/messages.md lists every
// description with its cause.
//
// Positions: lines count from 1, each line feed starting a new line. The
// column is the number of characters (code points) on the line up to and
// including the one where reading stopped, so a body `Service unavailable`
// fails at line 1 column 1. A failure at the end of the input points just
// past the last character: its column is the number of characters on the
// last line, 0 for empty input.
//
// Memory (64-bit libstdc++): the parsed value costs 40 bytes (a JsonValue)
// per array element and 72 bytes (a JsonMember) per object member, plus the
// bytes of each string longer than 15 bytes. While reading, a first pass
// counts the elements of every array and object (4 bytes per container of
// the text); each container is then allocated once at its final size and
// filled in place, so no list is grown by reallocation or copied. The
// densest answer, [0,0,...] at two bytes an element, costs 20 times its
// size; scripts/bench-memory json measures the peak.
#ifndef VORNIK_BASE_JSON_JSON_READER_H_
#define VORNIK_BASE_JSON_JSON_READER_H_

#include <string_view>

#include "base/json/json_value.h"
#include "base/result.h"

namespace vornik {

inline constexpr int JSON_NESTING_LIMIT = 127;

// `text` must be valid UTF-8 (get_json_answer checks that first); other bytes do no
// harm but are copied into strings as they are. Numbers without fraction or
// exponent become u64 (not negative) or i64 (negative) when they fit, every
// other number a double; one too large for a double fails as out of range,
// one too small becomes zero. The text is only borrowed for the call.
Result<JsonValue> parse_json(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_BASE_JSON_JSON_READER_H_
