// The run file: a TOML document naming the corpus, maybe carrying the cursor
// of an earlier run, and holding the corpus settings.
#ifndef VORNIK_PROTOCOL_RUN_FILE_H_
#define VORNIK_PROTOCOL_RUN_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "protocol/result.h"

namespace vornik {

struct RunFile {
  std::string corpus;
  std::optional<std::string> cursor;
  // The top-level table without `corpus` and `cursor`.
  toml::table settings;
};

// Reads and parses the file at `path`. Fails with "{path}: {reason}" when the
// file cannot be read, is not UTF-8 or not TOML (the reason then spans several
// lines: position, the source line with a caret under the fault, and the
// reader's wording), and with "{path}: no `corpus`" without a string corpus.
Result<RunFile> load_run_file(std::string_view path);

// Parses run-file text; `path` only names the file in failure texts.
Result<RunFile> parse_run_file(std::string_view text, std::string_view path);

// The string value of a top-level setting, or
// "this corpus needs a `{key}`". The view borrows from the RunFile.
Result<std::string_view> required_setting(const RunFile& run_file,
                                          std::string_view key);

// The string value of a top-level setting; nothing when it is missing or of
// another type. The view borrows from the RunFile.
std::optional<std::string_view> optional_setting(const RunFile& run_file,
                                                 std::string_view key);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_RUN_FILE_H_
