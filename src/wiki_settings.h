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
  std::optional<std::string> user_agent;
  // MediaWiki only: whether incremental reads look for re-rendered pages.
  Rerenders rerenders = Rerenders::read;
};

// Checks `kind` present, `url` present, the url's form (a web address
// without user information), the kind's value, `space` (required for
// Confluence; for MediaWiki a namespace number), then the token, `rerenders`
// (MediaWiki only: "read" or "ignore") and the user agent; the first failure
// is the only one reported. `space`, `token`, `rerenders` and `user_agent`
// of a TOML type other than text fail, naming the key. Reads the environment
// for the token.
Result<WikiSettings> read_wiki_settings(const RunFile& run_file);

// "env:NAME" gives the value of the environment variable NAME, which must be
// set, valid UTF-8 and free of control characters (it may be empty). Any other text is refused: the
// adapter never takes a credential written into the run file. Failure texts
// name the variable, never a value.
Result<std::string> resolve_token(std::string_view setting);

// The text in double quotes, with `"` and `\` escaped, \t \r \n \0 for those
// characters, and \u{hex} for other control, format and non-printing
// characters; used to show setting values in messages. text is expected to
// be valid UTF-8, as every run-file value is; a byte that is not part of a
// well-formed character is copied as it is.
std::string quoted_form(std::string_view text);

}  // namespace vornik

#endif  // VORNIK_SRC_WIKI_SETTINGS_H_
