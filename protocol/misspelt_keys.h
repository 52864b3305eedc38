// Keys of the run file that look like one of vornik's settings but are not
// it. A key vornik does not read is ignored (a host may keep its own keys in
// the file), so a misspelt `space` would read another namespace, and a
// misspelt `token` would read without the credential, each ending as a
// finished read of the wrong thing. Such keys fail the run instead.
#ifndef VORNIK_PROTOCOL_MISSPELT_KEYS_H_
#define VORNIK_PROTOCOL_MISSPELT_KEYS_H_

#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

// The key of `keys` that `key` is taken for: one it equals once ASCII letter
// case, "-" and "_" are set aside ("User-Agent" for `user_agent`), or, for a
// key of at least five letters so set aside, one it comes within a single
// edit of: a character inserted, deleted or changed, or two neighbours
// swapped ("spcae" for `space`). Nothing for a key of `keys` itself or one
// like none of them. The view borrows from `keys`.
std::optional<std::string_view> taken_for(std::string_view key,
                                          std::span<const std::string_view> keys);

// Fails for the first top-level key of the run file that is not one of
// `keys` but is taken_for one of them, naming both; then for the first key
// inside a table (at any depth, arrays of tables included) that is one of
// `keys` or taken for one, when that setting is absent at the top level,
// naming the key by its path from the top ("{table}.{key}") and the setting.
// A table's keys are otherwise the host's own: a `[webhook]` table may hold
// its `url` beside the top-level one. `corpus` and `cursor` count as present
// when the run file has them. Keys are shown with their control characters
// escaped.
Status refuse_misspelt_keys(const RunFile& run_file, std::span<const std::string_view> keys);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_MISSPELT_KEYS_H_
