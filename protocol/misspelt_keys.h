// Keys of the run file that look like one of vornik's settings but are not
// it. A key vornik does not read is ignored (a host may keep its own keys in
// the file), so a misspelt `space` would read another namespace, and a
// misspelt `token` would read without the credential, each ending as a
// finished read of the wrong thing. Such keys fail the run instead.
#ifndef VORNIK_PROTOCOL_MISSPELT_KEYS_H_
#define VORNIK_PROTOCOL_MISSPELT_KEYS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

// The key as a reader of the run file sees it, by a fixed table and nothing
// else: the characters that show as nothing removed (U+200B..U+200F,
// U+2060, U+FEFF, U+00AD), Unicode white space trimmed from both ends,
// full-width ASCII (U+FF01..U+FF5E) written as ASCII, and the Cyrillic
// letters а е о р с у х ѕ і ј һ ԁ ԛ ԝ (with their capitals) and the Greek
// letters ο ν α ι κ τ Α Β Ε Η Ι Κ Μ Ν Ο Ρ Τ Χ Υ Ζ written as the Latin letter
// they look like. "spa\u200bce", "space\u00a0" and "\u0455pace" all read
// as "space".
std::string reads_as(std::string_view key);

// The key of `keys` that `key` is taken for, once read as reads_as says: one
// it equals once ASCII letter case, "-" and "_" are set aside ("User-Agent"
// for `user_agent`), or, for a key of at least five letters so set aside,
// one it comes within a single edit of, counted in characters: a character
// inserted, deleted or changed, or two neighbours swapped ("spcae" for
// `space`). Nothing for a key of `keys` itself or one like none of them. The
// view borrows from `keys`.
std::optional<std::string_view> taken_for(std::string_view key,
                                          std::span<const std::string_view> keys);

// Fails for the first top-level key of the run file that is not one of
// `keys` but is taken_for one of them, naming both; then for the first key
// inside a table (at any depth, arrays of tables included) that is one of
// `keys` or taken for one, when that setting is absent at the top level,
// naming the key by its path from the top ("{table}.{key}") and the setting.
// A table's keys are otherwise the host's own: a `[webhook]` table may hold
// its `url` beside the top-level one. `corpus` and `cursor` count as present
// when the run file has them. A key is shown as TOML writes it: bare when it
// can be, else in double quotes with every character outside printable
// ASCII as \uXXXX (`"\u0455pace"`), so that the text shows where a key that
// reads as a setting differs from it.
Status refuse_misspelt_keys(const RunFile& run_file, std::span<const std::string_view> keys);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_MISSPELT_KEYS_H_
