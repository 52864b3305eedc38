// The settings of a MediaWiki corpus, checked: the namespace, and how
// incremental reads go about the wiki. The common settings (`kind`, `url`,
// the token, the user agent, `retries`, `ca_file`) are checked in
// src/wiki_settings.h, which calls these two in its order: the namespace
// before the token, the options after it. Each key they read is declared
// here, once, and this kind's row of src/wiki_kinds.cc points at these
// declarations.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SETTINGS_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SETTINGS_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "protocol/setting.h"

namespace vornik {

// Whether an incremental read looks for pages re-rendered without a change
// of their own: "read" costs one listing request per 500 pages on every run.
enum class Rerenders { read, ignore };

// The most lag a run may ask the wiki to allow: beyond a minute, asking
// again does not spare the wiki's replicas.
inline constexpr int MOST_MAXLAG = 60;

inline constexpr Setting MEDIAWIKI_SPACE{
    .key = "space",
    .help = "the namespace number (default {default})",
    .example = "\"0\"",
    .holds = SettingText::number,
    .default_text = "0",
};
inline constexpr Setting MEDIAWIKI_RERENDERS{
    .key = "rerenders",
    .help =
        "read (default) or ignore the pages a template\n"
        "edit re-rendered without a change of their own",
    .example = "\"ignore\"",
    .default_text = "read",
};
inline constexpr Setting MEDIAWIKI_MAXLAG{
    .key = "maxlag",
    .help =
        "{range}, the replica lag in seconds past which\n"
        "the wiki asks to be asked again (5 for replicated wikis)",
    .example = "\"5\"",
    .holds = SettingText::number,
    .bounds = SettingBounds{1, MOST_MAXLAG},
};

// Every setting of a MediaWiki corpus, in the order the help page lists
// them.
inline constexpr const Setting* MEDIAWIKI_SETTINGS[] = {
    &MEDIAWIKI_SPACE,
    &MEDIAWIKI_RERENDERS,
    &MEDIAWIKI_MAXLAG,
};

struct MediaWikiSettings {
  // The folder that holds api.php, without trailing slashes; inserted into
  // request addresses unencoded.
  std::string url;
  // The namespace number, used unencoded in the requests.
  std::string name_space = std::string(MEDIAWIKI_SPACE.default_text);
  Rerenders rerenders = Rerenders::read;
  // Seconds of replica lag beyond which the wiki should refuse a request
  // and ask to be asked again (`&maxlag=N` on every request); none when
  // unset.
  std::optional<int> maxlag{};
};

// `space` (MEDIAWIKI_SPACE): a namespace number (digits, no sign, no leading zero), "0" when
// absent. MediaWiki refuses any other value in a listing but reads the
// change list of every namespace for it, so a full and an incremental read
// would read different things. Fails, quoting the value, when it is not
// such a number, and with text_setting's failure for a value of another
// TOML type.
Status read_mediawiki_space(SettingReader& reader, MediaWikiSettings& settings);

// `rerenders`: "read" (the default) or "ignore", in small letters; then
// `maxlag`, optional: digits, within MEDIAWIKI_MAXLAG's bounds. Fails, quoting the value, for any
// other `rerenders` or a `maxlag` that is not such a number of seconds, and
// with text_setting's failure for a value of another TOML type.
Status read_mediawiki_options(SettingReader& reader, MediaWikiSettings& settings);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SETTINGS_H_
