// The corpus settings of a run, checked in a fixed order, and the token taken
// from the environment.
#ifndef VORNIK_SRC_WIKI_SETTINGS_H_
#define VORNIK_SRC_WIKI_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "protocol/command_line.h"
#include "protocol/run_file.h"
#include "protocol/setting.h"
#include "src/http/retry.h"
#include "src/progress_notes.h"
#include "src/wiki_kinds.h"

namespace vornik {

// The settings every corpus may hold, whatever its kind. Each kind's own
// are declared in its folder's settings header, and its row of
// wiki_kinds.cc points at them. `kind`'s help follows the kinds' names.
inline constexpr Setting KIND_SETTING{.key = "kind", .help = "(required)"};
inline constexpr Setting URL_SETTING{
    .key = "url",
    .help = "the wiki's http:// or https:// address (required)",
};
inline constexpr Setting TOKEN_SETTING{
    .key = "token",
    .help = "env:NAME, the credential is in the variable NAME",
    .example = "\"env:NAME\"",
};
inline constexpr Setting USER_AGENT_SETTING{
    .key = "user_agent",
    .help = "the User-Agent header (default Tarvik)",
    .example = "\"name/1.0 (contact)\"",
};
inline constexpr Setting RETRIES_SETTING{
    .key = "retries",
    .help =
        "{range}: extra tries of a request after a failure that\n"
        "passes by itself (default {default})",
    .holds = SettingText::number,
    .bounds = SettingBounds{0, MOST_RETRIES},
    .default_number = DEFAULT_RETRIES,
};
inline constexpr Setting PROGRESS_SETTING{
    .key = "progress",
    .help =
        "seconds between two progress notes on standard error\n"
        "(default {default}; 0 for none)",
    .holds = SettingText::number,
    .bounds = SettingBounds{0, MOST_PROGRESS_SECONDS},
    .default_number = static_cast<int>(DEFAULT_PROGRESS_INTERVAL.count()),
};
inline constexpr Setting CA_FILE_SETTING{
    .key = "ca_file",
    .help =
        "a PEM file of authorities trusted besides the built-in\n"
        "roots (relative to the run file's folder)",
    .example = "\"company-ca.pem\"",
};

// Every common setting, in the order the help page lists them (a kind's
// own after `url`).
inline constexpr const Setting* COMMON_SETTINGS[] = {
    &KIND_SETTING,    &URL_SETTING,      &TOKEN_SETTING,   &USER_AGENT_SETTING,
    &RETRIES_SETTING, &PROGRESS_SETTING, &CA_FILE_SETTING,
};

struct WikiSettings {
  // The kind `kind` names: a row of the table in wiki_kinds.h, never null
  // once read.
  const WikiKind* kind = nullptr;
  // That kind's own settings, bound to its reader: their url is `url` with
  // its trailing "/" removed, and begins with http:// or https://.
  KindSettings kind_settings;
  std::optional<std::string> token;  // resolved: the credential itself, never empty
  std::optional<std::string> user_agent;
  // The PEM text of `ca_file`, checked; "" without the setting.
  std::string extra_certificates;
  // Extra tries of a request after a failure that may pass.
  int retries = DEFAULT_RETRIES;
  // Seconds between two progress notes; 0 for none.
  std::chrono::seconds progress = DEFAULT_PROGRESS_INTERVAL;
};

// Every key vornik reads in a run file: the protocol's (RUN_FILE_KEYS), the
// common settings and those of every kind, each once.
std::vector<std::string_view> run_file_keys();

// What "--help" says of these settings (protocol/command_line.h): the kinds,
// and every key but the protocol's own, each kind's keys after `url`.
ProgramHelp settings_help();

// Checks, in this order, reporting only the first failure: that no key is
// taken for one of run_file_keys() but is not it (protocol/misspelt_keys.h);
// `kind` present, `url` present; the url free of user information, then
// its form (a web address); the kind's value (wiki_kinds.h); the kind's
// settings before the token (its `space`); the token; the kind's settings
// after it, then the keys of other kinds, refused; the user agent;
// `retries` and `progress` (digits, within their declarations' bounds);
// and last `ca_file`. Any of these
// settings written as another TOML type than text fails, naming the key
// (text_setting). Fails, quoting the value, for a url with another scheme
// or none, an unknown kind, or `retries` out of its range, and without
// quoting it for a url that holds a credential. (`progress` out of its
// range is quoted too.) Reads the environment for
// the token (resolve_token), and the file `ca_file` names (a relative path
// is taken from the run file's folder): it must be a small regular file of
// PEM certificates (certificate_file.h), or the run fails naming the path
// and the reason.
// Every setting is read through `reader`, which keeps the keys asked.
Result<WikiSettings> read_wiki_settings(SettingReader& reader);
Result<WikiSettings> read_wiki_settings(const RunFile& run_file);

// Where a path written in the run file leads: itself when absolute, else
// taken from the folder of `run_file_path` (the working directory when that
// path names no folder).
std::string path_beside(std::string_view run_file_path, std::string_view path);

// "env:NAME" gives the value of the environment variable NAME, which must be
// set, valid UTF-8, not empty and free of control characters: a variable set
// but empty would read anonymously, and a finished anonymous read of a wiki
// that shows part of its pages to anyone looks like a whole one. Any other
// text is refused: the adapter never takes a credential written into the
// run file. Failure texts name the variable, never a value.
Result<std::string> resolve_token(std::string_view setting);

}  // namespace vornik

#endif  // VORNIK_SRC_WIKI_SETTINGS_H_
