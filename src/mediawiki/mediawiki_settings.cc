#include "src/mediawiki/mediawiki_settings.h"

#include <string_view>
#include <utility>

#include "base/text/ascii.h"
#include "base/text/printable.h"

namespace vornik {
namespace {

bool is_namespace_number(std::string_view space) {
  if (space.empty() || (space.size() > 1 && space.front() == '0')) return false;
  return space.size() <= 9 && all_decimal_digits(space);
}

// The most lag a run may ask the wiki to allow: beyond a minute, asking
// again does not spare the wiki's replicas.
constexpr int MOST_MAXLAG = 60;

std::optional<int> maxlag_seconds(std::string_view text) {
  if (text.size() > 2) return std::nullopt;
  std::optional<std::uint64_t> value = decimal_number(text, MOST_MAXLAG);
  if (!value || *value < 1) return std::nullopt;
  return static_cast<int>(*value);
}

Status read_maxlag(const RunFile& run_file, MediaWikiSettings& settings) {
  TRY_ASSIGN(std::optional<std::string_view> maxlag,
             text_setting(run_file, "maxlag", "\"5\"", SettingText::number));
  if (!maxlag) return {};
  settings.maxlag = maxlag_seconds(*maxlag);
  if (!settings.maxlag) {
    return Failure{"`maxlag` is " + quote_for_print(*maxlag) +
                   ", and is a number of seconds from \"1\" to \"60\", such as \"5\" "
                   "for a wiki on replicated databases"};
  }
  return {};
}

}  // namespace

Status read_mediawiki_space(const RunFile& run_file, MediaWikiSettings& settings) {
  TRY_ASSIGN(std::optional<std::string_view> space,
             text_setting(run_file, "space", "\"0\"", SettingText::number));
  if (!space) return {};
  if (!is_namespace_number(*space)) {
    return Failure{"`space` is " + quote_for_print(*space) +
                   ", and is a MediaWiki namespace number, such as \"0\" "
                   "for articles or \"4\" for project pages"};
  }
  settings.name_space = std::string(*space);
  return {};
}

Status read_mediawiki_options(const RunFile& run_file, MediaWikiSettings& settings) {
  // A switch written as a boolean: the fix keeps its meaning.
  const bool off = boolean_setting(run_file, "rerenders") == std::optional<bool>(false);
  TRY_ASSIGN(std::optional<std::string_view> rerenders,
             text_setting(run_file, "rerenders", off ? "\"ignore\"" : "\"read\""));
  if (rerenders == "ignore") {
    settings.rerenders = Rerenders::ignore;
  } else if (rerenders && *rerenders != "read") {
    return Failure{"`rerenders` is " + quote_for_print(*rerenders) + ", and is `read` or `ignore`"};
  }
  return read_maxlag(run_file, settings);
}

}  // namespace vornik
