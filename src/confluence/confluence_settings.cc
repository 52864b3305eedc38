#include "src/confluence/confluence_settings.h"

#include <string_view>
#include <utility>

namespace vornik {

Status read_confluence_space(const RunFile& run_file, ConfluenceSettings& settings) {
  Result<std::optional<std::string_view>> space = text_setting(run_file, "space", "\"KEY\"");
  if (!space.ok()) return std::move(space).failure();
  if (!*space) return required_setting(run_file, "space").failure();
  settings.space = std::string(**space);
  return {};
}

Status read_confluence_options(const RunFile& run_file, ConfluenceSettings&) {
  Result<std::optional<std::string_view>> rerenders =
      text_setting(run_file, "rerenders", "\"ignore\"");
  if (!rerenders.ok()) return std::move(rerenders).failure();
  if (*rerenders) {
    return Failure{
        "`rerenders` is a setting of MediaWiki corpora; remove it from this "
        "Confluence corpus"};
  }
  return {};
}

}  // namespace vornik
