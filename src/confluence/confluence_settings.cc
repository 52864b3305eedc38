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

namespace {

// A setting of MediaWiki corpora, present in this one: it would be silently
// without effect.
Failure mediawiki_setting(std::string_view key) {
  return Failure{"`" + std::string(key) +
                 "` is a setting of MediaWiki corpora; remove it from this "
                 "Confluence corpus"};
}

}  // namespace

Status read_confluence_options(const RunFile& run_file, ConfluenceSettings&) {
  Result<std::optional<std::string_view>> rerenders =
      text_setting(run_file, "rerenders", "\"ignore\"");
  if (!rerenders.ok()) return std::move(rerenders).failure();
  if (*rerenders) return mediawiki_setting("rerenders");
  Result<std::optional<std::string_view>> maxlag = text_setting(run_file, "maxlag", "\"5\"");
  if (!maxlag.ok()) return std::move(maxlag).failure();
  if (*maxlag) return mediawiki_setting("maxlag");
  return {};
}

}  // namespace vornik
