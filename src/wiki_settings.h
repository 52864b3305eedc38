// The corpus settings of a run, checked in a fixed order, and the token taken
// from the environment.
#ifndef VORNIK_SRC_WIKI_SETTINGS_H_
#define VORNIK_SRC_WIKI_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

#include "protocol/result.h"
#include "protocol/run_file.h"
#include "src/mediawiki/mediawiki_reader.h"

namespace vornik {

enum class WikiKind { confluence, mediawiki };

struct WikiSettings {
  WikiKind kind = WikiKind::mediawiki;
  std::string url;  // trailing "/" removed; begins with http:// or https://
  std::optional<std::string> space;
  std::optional<std::string> token;  // resolved: the credential itself
  std::string token_variable;        // the variable it came from, or ""
  std::optional<std::string> user_agent;
  // MediaWiki only: whether incremental reads look for re-rendered pages.
  Rerenders rerenders = Rerenders::read;
  // The PEM text of `ca_file`, checked; "" without the setting.
  std::string extra_certificates;
};

// Checks `kind` present, `url` present, the url's form (a web address
// without user information), the kind's value, `space` (required for
// Confluence; for MediaWiki a namespace number), then the token, `rerenders`
// (MediaWiki only: "read" or "ignore"), the user agent and last `ca_file`;
// the first failure is the only one reported. `space`, `token`,
// `rerenders`, `user_agent` and `ca_file` of a TOML type other than text
// fail, naming the key. Reads the environment for the token, and the file
// `ca_file` names (a relative path is taken from the run file's folder): it
// must be a small regular file of PEM certificates (certificate_file.h), or
// the run fails with "`ca_file` {quoted path}: {reason}".
Result<WikiSettings> read_wiki_settings(const RunFile& run_file);

// Where a path written in the run file leads: itself when absolute, else
// taken from the folder of `run_file_path` (the working directory when that
// path names no folder).
std::string path_beside(std::string_view run_file_path, std::string_view path);

// "env:NAME" gives the value of the environment variable NAME, which must be
// set, valid UTF-8 and free of control characters (it may be empty). Any
// other text is refused: the adapter never takes a credential written into
// the run file. Failure texts name the variable, never a value.
Result<std::string> resolve_token(std::string_view setting);

// The text in double quotes, with `"` and `\` escaped, \t \r \n \0 for those
// characters, and \u{hex} for other control, format and non-printing
// characters; used to show setting values in messages. text is expected to
// be valid UTF-8, as every run-file value is; a byte that is not part of a
// well-formed character is copied as it is.
std::string quoted_form(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_SRC_WIKI_SETTINGS_H_
