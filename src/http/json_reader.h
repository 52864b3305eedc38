// The JSON reader (RFC 8259). Failures read "{description} at line {L} column
// {C}" with the descriptions of the answer-reading failure table; nesting
// deeper than 127 arrays/objects fails with "recursion limit exceeded"
// without deep recursion.
#ifndef VORNIK_SRC_HTTP_JSON_READER_H_
#define VORNIK_SRC_HTTP_JSON_READER_H_

#include <string_view>

#include "protocol/json_value.h"
#include "protocol/result.h"

namespace vornik {

inline constexpr int JSON_NESTING_LIMIT = 127;

// `text` must be valid UTF-8 (get_json checks that first).
Result<JsonValue> parse_json(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_JSON_READER_H_
