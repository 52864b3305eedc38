// Strict UTF-8 validity, shared by the run-file reader and the adapter.
#ifndef VORNIK_PROTOCOL_UTF8_VALIDITY_H_
#define VORNIK_PROTOCOL_UTF8_VALIDITY_H_

#include <string_view>

namespace vornik {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_UTF8_VALIDITY_H_
