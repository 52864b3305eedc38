// The settings of a Confluence corpus, checked: the space key. The common
// settings (`kind`, `url`, the token, the user agent, `ca_file`) are checked
// in src/wiki_settings.h, which calls these two in its order: the space
// before the token, the options after it.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

// The run-file keys of a Confluence corpus besides the common ones
// (src/wiki_settings.h): one line a setting. A key that looks like one of
// them but is not fails the run.
inline constexpr std::string_view CONFLUENCE_SETTING_KEYS[] = {
    "space",
};

struct ConfluenceSettings {
  // The site (Cloud: the address ending in /wiki; Data Center: its context
  // path), without trailing slashes.
  std::string url;
  // The space key, as written.
  std::string space;
};

// `space`, required: "this corpus needs a `space`" when absent, or the run
// file's text for a value of another TOML type.
Status read_confluence_space(const RunFile& run_file, ConfluenceSettings& settings);

// A Confluence corpus has no options of its own: `rerenders` or `maxlag`,
// settings of MediaWiki corpora, fail naming the key ("`{key}` is a setting
// of MediaWiki corpora; remove it from this Confluence corpus").
Status read_confluence_options(const RunFile& run_file, ConfluenceSettings& settings);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_
