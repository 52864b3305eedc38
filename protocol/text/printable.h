// Making a text quoted from a wiki safe to print on one line of standard
// error: nothing in it can end the line, start a new one, or steer a terminal.
#ifndef VORNIK_PROTOCOL_TEXT_CONTROL_ESCAPE_H_
#define VORNIK_PROTOCOL_TEXT_CONTROL_ESCAPE_H_

#include <string>
#include <string_view>

namespace vornik {

// The text with every control character written as an escape: \n, \r and \t
// for those three, \0 for NUL, \u{hex} (lower-case hex) for the other C0
// controls, DEL and the C1 controls (U+0080..U+009F, NEL among them), for the
// line and paragraph separators U+2028 and U+2029, and for the bidirectional
// formatting characters (U+200E, U+200F, U+202A..U+202E, U+2066..U+2069),
// which can make a line read differently from what it holds. A byte that is
// not part of well-formed UTF-8 becomes \x{hex}. Everything else, backslashes
// included, is copied unchanged, so escaping an escaped text changes nothing.
// Cannot fail.
std::string escape_control_characters(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_TEXT_CONTROL_ESCAPE_H_
