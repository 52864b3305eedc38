#include "src/mediawiki/mediawiki_settings.h"

#include <string_view>
#include <utility>

#include "protocol/text/printable.h"

namespace vornik {
namespace {

bool is_namespace_number(std::string_view space) {
  if (space.empty() || (space.size() > 1 && space.front() == '0')) return false;
  if (space.size() > 9) return false;
  for (char c : space) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Status read_mediawiki_space(const RunFile& run_file, MediaWikiSettings& settings) {
  Result<std::optional<std::string_view>> space = text_setting(run_file, "space", "\"0\"");
  if (!space.ok()) return std::move(space).failure();
  if (!*space) return {};
  if (!is_namespace_number(**space)) {
    return Failure{"`space` is " + quote_for_print(**space) +
                   ", and is a MediaWiki namespace number, such as \"0\" "
                   "for articles or \"4\" for project pages"};
  }
  settings.name_space = std::string(**space);
  return {};
}

Status read_mediawiki_options(const RunFile& run_file, MediaWikiSettings& settings) {
  // A switch written as a boolean: the fix keeps its meaning.
  const toml::node* written = run_file.settings.get("rerenders");
  const bool off = written != nullptr && written->value<bool>() == std::optional<bool>(false);
  Result<std::optional<std::string_view>> rerenders =
      text_setting(run_file, "rerenders", off ? "\"ignore\"" : "\"read\"");
  if (!rerenders.ok()) return std::move(rerenders).failure();
  if (!*rerenders || **rerenders == "read") return {};
  if (**rerenders != "ignore") {
    return Failure{"`rerenders` is " + quote_for_print(**rerenders) +
                   ", and is `read` or `ignore`"};
  }
  settings.rerenders = Rerenders::ignore;
  return {};
}

}  // namespace vornik
