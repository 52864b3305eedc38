// The JSON reader (RFC 8259). Failures read "{description} at line {L} column
// {C}", the description one of: "EOF while parsing a value" (a list, an
// object, a string), "expected value", "expected ident", "expected `:`",
// "expected `,` or `]`", "expected `,` or `}`", "expected `\"`", "key must be
// a string", "trailing comma", "trailing characters", "invalid escape",
// "invalid number", "number out of range", "invalid unicode code point",
// "lone leading surrogate in hex escape", "unexpected end of hex escape",
// "control character (\u0000-\u001F) found while parsing a string";
// doc/messages.md lists them with their causes. Nesting deeper than 127 arrays/objects fails with
// "recursion limit exceeded" without deep recursion.
//
// Positions: lines count from 1, each line feed starting a new line. The
// column is the number of characters (code points) on the line up to and
// including the one where reading stopped, so a body "Service unavailable"
// fails with "expected value at line 1 column 1". A failure at the end of the
// input points just past the last character: its column is the number of
// characters on the last line, 0 for empty input ("EOF while parsing a value
// at line 1 column 0").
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

// `text` must be valid UTF-8 (get_json checks that first); other bytes do no
// harm but are copied into strings as they are. Numbers without fraction or
// exponent become u64 (not negative) or i64 (negative) when they fit, every
// other number a double; one too large for a double fails with "number out of
// range", one too small becomes zero. The text is only borrowed for the call.
Result<JsonValue> parse_json(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_BASE_JSON_JSON_READER_H_
