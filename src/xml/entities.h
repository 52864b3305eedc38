// Character references in a run of markup text.
//
// Recognised: the named references lt, gt, amp, quot, apos and nbsp (which
// becomes a plain space, not U+00A0), and decimal or hexadecimal numeric
// references to any Unicode scalar value. A reference is "&" up to the first
// ";" at most 12 bytes on; anything else is copied as written. Nothing fails.
#ifndef VORNIK_SRC_XML_ENTITIES_H_
#define VORNIK_SRC_XML_ENTITIES_H_

#include <string>
#include <string_view>

namespace vornik {

// A copy of text with its character references replaced. Valid UTF-8 in
// gives valid UTF-8 out.
std::string decode_entities(std::string_view text);

// The same, appended to out (so a caller converting many runs can reuse one
// buffer).
void append_decoded_entities(std::string& out, std::string_view text);

}  // namespace vornik

#endif  // VORNIK_SRC_XML_ENTITIES_H_
