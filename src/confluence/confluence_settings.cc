/*
 * Copies the required space key out of the reader into the caller's settings, which stay untouched
 * when the read fails.
 */
#include "src/confluence/confluence_settings.h"

#include <optional>
#include <string_view>
#include <utility>

namespace vornik {

Status read_confluence_space(SettingReader& reader, ConfluenceSettings& settings) {
  TRY_ASSIGN(std::optional<std::string_view> space, reader.text(CONFLUENCE_SPACE));
  if (!space) return reader.missing(CONFLUENCE_SPACE);
  settings.space = std::string(*space);
  return {};
}

}  // namespace vornik
