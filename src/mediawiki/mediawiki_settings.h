// The settings of a MediaWiki corpus, checked: the namespace, and how
// incremental reads go about the wiki. The common settings (`kind`, `url`,
// the token, the user agent, `retries`, `ca_file`) are checked in
// src/wiki_settings.h, which calls these two in its order: the namespace
// before the token, the options after it. The keys they read are declared
// in this kind's row of src/wiki_kinds.cc.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SETTINGS_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SETTINGS_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

// Whether an incremental read looks for pages re-rendered without a change
// of their own: "read" costs one listing request per 500 pages on every run.
enum class Rerenders { read, ignore };

struct MediaWikiSettings {
  // The folder that holds api.php, without trailing slashes; inserted into
  // request addresses unencoded.
  std::string url;
  // The namespace number, used unencoded in the requests.
  std::string name_space = "0";
  Rerenders rerenders = Rerenders::read;
  // Seconds of replica lag beyond which the wiki should refuse a request
  // and ask to be asked again (`&maxlag=N` on every request); none when
  // unset.
  std::optional<int> maxlag{};
};

// `space`: a namespace number (digits, no sign, no leading zero), "0" when
// absent. MediaWiki refuses any other value in a listing but reads the
// change list of every namespace for it, so a full and an incremental read
// would read different things. Fails, quoting the value, when it is not
// such a number, and with text_setting's failure for a value of another
// TOML type.
Status read_mediawiki_space(const RunFile& run_file, MediaWikiSettings& settings);

// `rerenders`: "read" (the default) or "ignore", in small letters; then
// `maxlag`, optional: digits, 1 to 60. Fails, quoting the value, for any
// other `rerenders` or a `maxlag` that is not such a number of seconds, and
// with text_setting's failure for a value of another TOML type.
Status read_mediawiki_options(const RunFile& run_file, MediaWikiSettings& settings);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SETTINGS_H_
