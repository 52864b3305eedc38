#include "protocol/misspelt_keys.h"

#include <cstddef>
#include <string>

#include "base/text/ascii.h"
#include "base/text/printable.h"

namespace vornik {
namespace {

// Keys shorter than this, set aside case, "-" and "_", are taken for a
// setting only when they equal it: within one edit of `url` or `kind` lie
// many short names a host may use (`uid`, `ui`, `id`).
constexpr std::size_t FEWEST_LETTERS_FOR_EDITS = 5;

// The key in small ASCII letters without "-" and "_".
std::string folded(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c != '-' && c != '_') out += to_ascii_lower(c);
  }
  return out;
}

// Whether `a` becomes `b` by one insertion, deletion, change, or swap of two
// neighbouring characters (bytes; a key of vornik's is ASCII).
bool within_one_edit(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;  // equal, or one appended
  if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;  // one changed
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

bool is_setting(std::string_view key, std::span<const std::string_view> keys) {
  for (std::string_view setting : keys) {
    if (key == setting) return true;
  }
  return false;
}

// The setting `key` names inside a table: itself, or the one it is taken for.
std::optional<std::string_view> named_setting(std::string_view key,
                                              std::span<const std::string_view> keys) {
  for (std::string_view setting : keys) {
    if (key == setting) return setting;
  }
  return taken_for(key, keys);
}

Failure not_a_setting(std::string_view shown_key, std::string_view setting) {
  return Failure{"`" + escape_for_print(shown_key) +
                 "` is not a setting of vornik; did you mean `" + std::string(setting) + "`?"};
}

bool present_at_top(const RunFile& run_file, std::string_view setting) {
  if (setting == "corpus") return true;
  if (setting == "cursor" && run_file.cursor) return true;
  return run_file.settings.contains(setting);
}

Status check_table(const RunFile& run_file, const toml::table& table, const std::string& path,
                   std::span<const std::string_view> keys);

// The tables a value holds: itself, or the tables of an array (of tables).
Status check_nested(const RunFile& run_file, const toml::node& node, const std::string& path,
                    std::span<const std::string_view> keys) {
  if (const toml::table* table = node.as_table()) {
    return check_table(run_file, *table, path, keys);
  }
  if (const toml::array* array = node.as_array()) {
    for (const toml::node& element : *array) TRY(check_nested(run_file, element, path, keys));
  }
  return {};
}

Status check_table(const RunFile& run_file, const toml::table& table, const std::string& path,
                   std::span<const std::string_view> keys) {
  for (const auto& [key, value] : table) {
    std::string key_path = path + "." + std::string(key.str());
    std::optional<std::string_view> setting = named_setting(key.str(), keys);
    if (setting && !present_at_top(run_file, *setting)) return not_a_setting(key_path, *setting);
    TRY(check_nested(run_file, value, key_path, keys));
  }
  return {};
}

}  // namespace

std::optional<std::string_view> taken_for(std::string_view key,
                                          std::span<const std::string_view> keys) {
  if (is_setting(key, keys)) return std::nullopt;
  std::string folded_key = folded(key);
  for (std::string_view setting : keys) {
    if (folded(setting) == folded_key) return setting;
  }
  for (std::string_view setting : keys) {
    std::string folded_setting = folded(setting);
    if (folded_setting.size() >= FEWEST_LETTERS_FOR_EDITS &&
        within_one_edit(folded_key, folded_setting)) {
      return setting;
    }
  }
  return std::nullopt;
}

Status refuse_misspelt_keys(const RunFile& run_file, std::span<const std::string_view> keys) {
  for (const auto& [key, value] : run_file.settings) {
    if (std::optional<std::string_view> setting = taken_for(key.str(), keys)) {
      return not_a_setting(key.str(), *setting);
    }
  }
  for (const auto& [key, value] : run_file.settings) {
    TRY(check_nested(run_file, value, std::string(key.str()), keys));
  }
  return {};
}

}  // namespace vornik
