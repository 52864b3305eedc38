// A look at run-file text before the TOML parser sees it: how deeply keys
// and tables nest. The parser descends once per segment of a dotted key and
// once per nested array or inline table, so a few kilobytes of "x.x.x..."
// would exhaust the stack; text that nests deeper than the limit is refused
// here instead.
#ifndef VORNIK_PROTOCOL_TOML_NESTING_H_
#define VORNIK_PROTOCOL_TOML_NESTING_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace vornik {

// Deepest nesting a run file may use, for the dots of one dotted key or
// table header and for open brackets ("[" and "{") alike. A run file uses
// two or three.
inline constexpr std::size_t TOML_NESTING_LIMIT = 64;

// The line (from 1) of the first place where the text nests deeper than
// TOML_NESTING_LIMIT, or nothing. Skips strings of all four kinds and
// comments; counts the dots of each stretch between "=", ",", brackets and
// line ends (a float's one dot counts too, which no limit of this size can
// mistake for nesting). Judges any text, TOML or not, in one pass without
// recursion; only the parser decides whether the text is valid.
std::optional<std::size_t> find_deep_nesting(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_TOML_NESTING_H_
