// The run file: a TOML document naming the corpus, maybe carrying the cursor
// of an earlier run, and holding the corpus settings.
#ifndef VORNIK_PROTOCOL_RUN_FILE_H_
#define VORNIK_PROTOCOL_RUN_FILE_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vornik {

// The largest run file read. A run file is a few hundred bytes; the limit
// keeps a wrong path (a log, a device) from filling the memory.
inline constexpr std::size_t MAX_RUN_FILE_BYTES = 1048576;

// The keys the run file holds for the host protocol itself; the corpus
// settings are declared beside their readers (src/wiki_settings.h).
inline constexpr std::string_view RUN_FILE_KEYS[] = {"corpus", "cursor"};

// The parsed settings, kept apart so that the TOML reader stays inside
// run_file.cc; read through the functions below.
struct RunFileTable;

struct RunFile {
  // The path it was read from, as given: settings that name other files
  // are read from its folder.
  std::string path;
  std::string corpus;
  std::optional<std::string> cursor;
  // The top-level table without `corpus` and `cursor`; never null in a
  // RunFile that parse_run_file made.
  std::shared_ptr<const RunFileTable> settings;
};

// The TOML reader's version, "A.B.C".
std::string toml_reader_version();

// Reads and parses the file at `path` (symbolic links followed). Failure
// texts show the path with its control and invisible characters escaped
// (printable.h), so that it cannot start a second line. Fails, naming the
// path and the reason, when the file cannot be opened or read, is not a regular
// file (a directory, FIFO, device or socket: refused at once, never waited
// on), is larger than MAX_RUN_FILE_BYTES, is not UTF-8, holds a NUL byte
// (never quoted), nests deeper than TOML_NESTING_LIMIT, or is not TOML (the
// reason then spans several lines: position, the source line with its control
// and bidirectional characters escaped and a caret under the fault, and the
// reader's wording); and when it has no string `corpus`.
// Every reason but the TOML fault is one line.
Result<RunFile> load_run_file(std::string_view path);

// Parses run-file text; `path` names the file in failure texts and becomes
// the RunFile's path. Refuses text holding a NUL byte or nesting deeper than
// TOML_NESTING_LIMIT before parsing it.
Result<RunFile> parse_run_file(std::string_view text, std::string_view path);

// The string value of a top-level setting; fails, naming the key, when it is
// missing or not a string. The view borrows from the RunFile.
Result<std::string_view> required_setting(const RunFile& run_file, std::string_view key);

// Whether the top-level table holds `key`, of any type.
bool has_setting(const RunFile& run_file, std::string_view key);

// The value of a top-level setting written as a boolean; nothing when it is
// missing or of another type.
std::optional<bool> boolean_setting(const RunFile& run_file, std::string_view key);

// The keys of the top-level table, in the table's order. The views borrow
// from the RunFile.
std::vector<std::string_view> top_level_keys(const RunFile& run_file);

// A key of a table nested in a top-level setting's value (its table, or a
// table of its arrays, at any depth): the keys leading to it from the top
// level, itself last. Arrays add no key.
struct NestedKey {
  std::vector<std::string_view> keys;
};

// Every nested key, a table's key before the keys inside its value, tables
// in the order of top_level_keys. The views borrow from the RunFile.
std::vector<NestedKey> nested_keys(const RunFile& run_file);

// What a setting's text holds, for the fix of a value written as another
// TOML type: a setting that holds a number (a namespace, a count) written as
// an integer is fixed by that very number in quotes.
enum class SettingText { words, number };

// The text of a top-level setting, or nothing when it is absent. A value of
// another TOML type fails, naming the key, the type found and the fix: the
// key written with `example` (for an integer where `holds` is
// SettingText::number, that number in quotes).
// Taken as absent, `space = 4` would read namespace 0 and `token = 1` would
// read without a credential, each ending as a finished read of the wrong
// thing. The view borrows from the RunFile.
Result<std::optional<std::string_view>> text_setting(const RunFile& run_file, std::string_view key,
                                                     std::string_view example,
                                                     SettingText holds = SettingText::words);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_RUN_FILE_H_
