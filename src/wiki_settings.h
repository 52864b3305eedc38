// The corpus settings of a run, checked in a fixed order, and the token taken
// from the environment.
#ifndef VORNIK_SRC_WIKI_SETTINGS_H_
#define VORNIK_SRC_WIKI_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "protocol/run_file.h"
#include "src/confluence/confluence_settings.h"
#include "src/http/retry.h"
#include "src/mediawiki/mediawiki_settings.h"

namespace vornik {

// The kinds of wiki. Each has a folder of its own under src/ with its reader
// and its settings; the switches over the kind (here and in run.cc) have no
// default, so the compiler names every place a new kind must be handled.
enum class WikiKind { confluence, mediawiki };

// The run-file keys every corpus may hold, whatever its kind: one line a
// setting. Each kind declares its own beside its reader
// (MEDIAWIKI_SETTING_KEYS, CONFLUENCE_SETTING_KEYS).
inline constexpr std::string_view COMMON_SETTING_KEYS[] = {
    "kind", "url", "token", "user_agent", "retries", "ca_file",
};

// The settings of the corpus's own kind: the alternative `kind` names.
using CorpusSettings = std::variant<MediaWikiSettings, ConfluenceSettings>;

struct WikiSettings {
  WikiKind kind = WikiKind::mediawiki;
  // Its url: trailing "/" removed; begins with http:// or https://.
  CorpusSettings corpus;
  std::optional<std::string> token;  // resolved: the credential itself, never empty
  std::optional<std::string> user_agent;
  // The PEM text of `ca_file`, checked; "" without the setting.
  std::string extra_certificates;
  // Extra tries of a request after a failure that may pass.
  int retries = DEFAULT_RETRIES;
};

// Every key vornik reads in a run file: the protocol's (RUN_FILE_KEYS), the
// common settings and those of every kind, each once.
std::vector<std::string_view> run_file_keys();

// Refuses first a key that is taken for one of run_file_keys() but is not
// it (protocol/misspelt_keys.h). Then checks `kind` present, `url` present, the url's form (a web
// address without user information), the kind's value, `space` (the kind's own rules:
// mediawiki_settings.h, confluence_settings.h), then the token, the kind's options (`rerenders`
// and `maxlag`, MediaWiki only), the user agent, `retries` (digits, 0 to MOST_RETRIES:
// "`retries` is {quoted}, and is a number of tries from \"0\" to \"10\"") and last `ca_file`;
// the first failure is the only one reported. `space`, `token`, `rerenders`, `maxlag`,
// `user_agent`, `retries` and `ca_file` of a TOML type other than text fail, naming the key.
// Reads the environment for the token, and the file `ca_file` names (a relative path is taken
// from the run file's folder): it must be a small regular file of PEM certificates
// (certificate_file.h), or the run fails with "`ca_file` {quoted path}: {reason}".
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
