// Making a text safe to print on one line of standard error: nothing in it
// can end the line, start a new one, steer a terminal, read differently from
// what it holds, or hide. Every text vornik prints that it did not write
// itself (a wiki's answer, an address, a setting's value, a line of the run
// file) goes through here.
//
// The characters escaped, one set for every text:
//   - the C0 controls and DEL, and the C1 controls (U+0080..U+009F, NEL
//     among them): \n, \r, \t and \0 for those four, \u{hex} for the rest;
//   - the line and paragraph separators U+2028 and U+2029;
//   - the format characters (Cf: the soft hyphen U+00AD, zero-width spaces
//     and joiners, the bidirectional marks, embeddings, overrides and
//     isolates, U+2060..U+206F, the byte order mark, the interlinear
//     annotations, the tag characters, …), which are invisible or reorder
//     what is shown;
//   - private-use characters and noncharacters, which show as nothing or as
//     a box: \u{hex};
//   - a byte that is not part of well-formed UTF-8: \x{hex}.
// Hex digits are lower case. Everything else, backslashes included, is
// copied unchanged, so escaping an escaped text changes nothing. Pure; cannot
// fail.
#ifndef VORNIK_BASE_TEXT_PRINTABLE_H_
#define VORNIK_BASE_TEXT_PRINTABLE_H_

#include <string>
#include <string_view>

namespace vornik {

// Whether c is a C0 control, DEL or a C1 control: the first group of the
// set above, and what no setting or address may hold.
inline bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The text with every character of the set above escaped.
std::string escape_for_print(std::string_view text);

// The text in double quotes, escaped as escape_for_print does and with `"`
// and `\` written \" and \\, so that where the value ends is never in doubt:
// how messages show a setting's value.
std::string quote_for_print(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_BASE_TEXT_PRINTABLE_H_
