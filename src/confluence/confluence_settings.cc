#include "src/confluence/confluence_settings.h"

#include <optional>
#include <string_view>
#include <utility>

namespace vornik {

Status read_confluence_space(const RunFile& run_file, ConfluenceSettings& settings) {
  TRY_ASSIGN(std::optional<std::string_view> space,
             text_setting(run_file, "space", "\"KEY\"", SettingText::number));
  if (!space) return required_setting(run_file, "space").failure();
  settings.space = std::string(*space);
  return {};
}

}  // namespace vornik
