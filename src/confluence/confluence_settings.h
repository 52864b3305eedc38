// The settings of a Confluence corpus, checked: the space key. The common
// settings (`kind`, `url`, the token, the user agent, `retries`, `ca_file`)
// are checked in src/wiki_settings.h, which calls this before the token.
// The key it reads is declared here, once, and this kind's row of
// src/wiki_kinds.cc points at the declaration; a Confluence corpus has no
// options of its own.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_

#include <string>

#include "base/result.h"
#include "protocol/setting.h"

namespace vornik {

inline constexpr Setting CONFLUENCE_SPACE{
    .key = "space",
    .help = "the space key (required)",
    .example = "\"KEY\"",
    .holds = SettingText::number,
};

// Every setting of a Confluence corpus.
inline constexpr const Setting* CONFLUENCE_SETTINGS[] = {&CONFLUENCE_SPACE};

struct ConfluenceSettings {
  // The site (Cloud: the address ending in /wiki; Data Center: its context
  // path), without trailing slashes.
  std::string url;
  // The space key, as written.
  std::string space;
};

// `space` (CONFLUENCE_SPACE), required. Fails with required_setting's failure when it is
// absent, and with text_setting's for a value of another TOML type.
Status read_confluence_space(SettingReader& reader, ConfluenceSettings& settings);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_
