/*
 * Turns setting declarations into help and fix texts, and reads their values from the run file.
 * The lookups go through the functions of run_file.h, and each SettingReader method that does one
 * first records the key, so that asked() also lists settings whose reading failed.
 */
#include "protocol/setting.h"

#include <algorithm>

namespace vornik {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // expanded again. `from` must not be empty, or the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string number_text(int number) { return std::to_string(number); }

std::string setting_help(const Setting& setting) {
  std::string help(setting.help);
  if (setting.bounds) {
    std::string range = number_text(setting.bounds->least);
    range += " to ";
    range += number_text(setting.bounds->most);
    replace_all(help, "{range}", range);
  }
  // A default number wins over a default text; with neither, "{default}" stays in the help as
  // written.
  if (setting.default_number) {
    replace_all(help, "{default}", number_text(*setting.default_number));
  } else if (!setting.default_text.empty()) {
    replace_all(help, "{default}", setting.default_text);
  }
  return help;
}

void SettingReader::note(const Setting& setting) {
  if (std::find(asked_.begin(), asked_.end(), setting.key) == asked_.end()) {
    asked_.push_back(setting.key);
  }
}

std::string setting_example(const Setting& setting) {
  if (setting.example.empty() && setting.default_number) {
    return "\"" + number_text(*setting.default_number) + "\"";
  }
  return std::string(setting.example);
}

Result<std::optional<std::string_view>> SettingReader::text(const Setting& setting) {
  return text(setting, setting_example(setting));
}

Result<std::optional<std::string_view>> SettingReader::text(const Setting& setting,
                                                            std::string_view example) {
  note(setting);
  return text_setting(run_file_, setting.key, example, setting.holds);
}

bool SettingReader::written_false(const Setting& setting) {
  note(setting);
  // An absent or non-boolean value gives an empty optional, which is not equal to one holding
  // false.
  return boolean_setting(run_file_, setting.key) == std::optional<bool>(false);
}

Result<std::string_view> SettingReader::required(const Setting& setting) {
  note(setting);
  return required_setting(run_file_, setting.key);
}

Failure SettingReader::missing(const Setting& setting) {
  note(setting);
  return required_setting(run_file_, setting.key).failure();
}

}  // namespace vornik
