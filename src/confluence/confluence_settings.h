// The settings of a Confluence corpus, checked: the space key. The common
// settings (`kind`, `url`, the token, the user agent, `retries`, `ca_file`)
// are checked in src/wiki_settings.h, which calls this before the token.
// The key it reads is declared in this kind's row of src/wiki_kinds.cc; a
// Confluence corpus has no options of its own.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_

#include <string>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

struct ConfluenceSettings {
  // The site (Cloud: the address ending in /wiki; Data Center: its context
  // path), without trailing slashes.
  std::string url;
  // The space key, as written.
  std::string space;
};

// `space`, required. Fails with required_setting's failure when it is
// absent, and with text_setting's for a value of another TOML type.
Status read_confluence_space(const RunFile& run_file, ConfluenceSettings& settings);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_SETTINGS_H_
