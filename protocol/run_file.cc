#include "protocol/run_file.h"

#include <toml++/toml.h>

#include <cstddef>
#include <utility>

#include "base/os/regular_file.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"
#include "protocol/toml_nesting.h"

namespace vornik {

struct RunFileTable {
  toml::table table;
};

namespace {

// Line `number` (from 1) of the text, without its line break.
std::string_view source_line(std::string_view text, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t line = 1; line < number; ++line) {
    std::size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) return {};
    start = newline + 1;
  }
  std::size_t end = text.find('\n', start);
  std::string_view line =
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A source line as the fault frame shows it: control and bidirectional
// characters escaped, so that the quoted line cannot move the cursor, clear
// the terminal or read differently from what the file holds; tabs stay, as
// the line's own indentation. `caret_column` is the fault's column moved on
// by the width the escapes before it add.
struct ShownLine {
  std::string text;
  std::size_t caret_column = 0;
};

ShownLine shown_line(std::string_view line, std::size_t column) {
  ShownLine shown{std::string(), column};
  std::size_t character_column = 1;
  std::size_t i = 0;
  while (i < line.size()) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(line, i, code);
    if (length == 0) length = 1;
    std::string_view piece = line.substr(i, length);
    std::string escaped = code == '\t' ? std::string(piece) : escape_for_print(piece);
    if (escaped != piece && character_column < column) {
      shown.caret_column += escaped.size() - 1;
    }
    shown.text += escaped;
    i += length;
    ++character_column;
  }
  return shown;
}

// The multi-line description of a TOML fault: position, the source line
// with a caret under the fault, and the reader's wording.
FailureText describe_toml_fault(std::string_view text, const toml::parse_error& error) {
  std::size_t line = error.source().begin.line;
  std::size_t column = error.source().begin.column;
  if (line == 0) line = 1;
  if (column == 0) column = 1;
  std::string number = std::to_string(line);
  std::string gutter(number.size() + 1, ' ');
  ShownLine shown = shown_line(source_line(text, line), column);
  std::string frame =
      "TOML parse error at line " + number + ", column " + std::to_string(column) + "\n";
  frame += gutter + "|\n";
  frame += number + " | ";
  frame += shown.text;
  frame += "\n";
  frame += gutter + "|" + std::string(shown.caret_column, ' ') + "^\n";
  frame += escape_for_print(error.description());
  frame += "\n";
  return frame;
}

std::optional<std::string_view> string_value(const toml::table& table, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return std::nullopt;
  if (const auto* value = node->as_string()) {
    return std::string_view(value->get());
  }
  return std::nullopt;
}

std::string_view toml_type_name(toml::node_type type) {
  switch (type) {
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "not text";
  }
}

// Appends the keys of the tables in `node` (itself, or an array's tables),
// each led by `above`.
void add_nested_keys(const toml::node& node, const std::vector<std::string_view>& above,
                     std::vector<NestedKey>& out) {
  if (const toml::table* table = node.as_table()) {
    for (const auto& [key, value] : *table) {
      NestedKey nested{above};
      nested.keys.push_back(key.str());
      out.push_back(nested);
      add_nested_keys(value, nested.keys, out);
    }
  } else if (const toml::array* array = node.as_array()) {
    for (const toml::node& element : *array) add_nested_keys(element, above, out);
  }
}

}  // namespace

std::string toml_reader_version() {
  return std::to_string(TOML_LIB_MAJOR) + "." + std::to_string(TOML_LIB_MINOR) + "." +
         std::to_string(TOML_LIB_PATCH);
}

Result<RunFile> parse_run_file(std::string_view text, std::string_view path) {
  // No TOML text holds a NUL byte; a file that does is something else (a
  // binary, or /proc/self/environ with every variable of the process), and
  // the fault frame would quote it.
  if (text.find('\0') != std::string_view::npos) {
    return Failure{escape_for_print(path) + ": holds a NUL byte; a run file is TOML text"};
  }
  if (std::optional<std::size_t> line = find_deep_nesting(text)) {
    return Failure{escape_for_print(path) + ": keys or tables nest more than " +
                   std::to_string(TOML_NESTING_LIMIT) + " levels deep at line " +
                   std::to_string(*line)};
  }
  RunFile run_file;
  run_file.path = std::string(path);
  auto settings = std::make_shared<RunFileTable>();
  try {
    settings->table = toml::parse(text);
  } catch (const toml::parse_error& error) {
    return Failure{escape_for_print(path) + ": " + describe_toml_fault(text, error)};
  }
  std::optional<std::string_view> corpus = string_value(settings->table, "corpus");
  if (!corpus) return Failure{escape_for_print(path) + ": no `corpus`"};
  run_file.corpus = std::string(*corpus);
  if (auto cursor = string_value(settings->table, "cursor")) {
    run_file.cursor = std::string(*cursor);
  }
  settings->table.erase("corpus");
  settings->table.erase("cursor");
  run_file.settings = std::move(settings);
  return run_file;
}

Result<RunFile> load_run_file(std::string_view path) {
  std::string path_text(path);
  Result<std::string> text = read_regular_file(path_text, MAX_RUN_FILE_BYTES, "a run file");
  if (!text.ok()) return Failure{escape_for_print(path) + ": " + text.error()};
  if (!is_valid_utf8(*text)) {
    return Failure{escape_for_print(path) + ": stream did not contain valid UTF-8"};
  }
  return parse_run_file(*text, path);
}

Result<std::string_view> required_setting(const RunFile& run_file, std::string_view key) {
  if (auto value = string_value(run_file.settings->table, key)) return *value;
  return Failure{"this corpus needs a `" + std::string(key) + "`"};
}

bool has_setting(const RunFile& run_file, std::string_view key) {
  return run_file.settings->table.contains(key);
}

std::optional<bool> boolean_setting(const RunFile& run_file, std::string_view key) {
  const toml::node* node = run_file.settings->table.get(key);
  if (node == nullptr) return std::nullopt;
  return node->value<bool>();
}

std::vector<std::string_view> top_level_keys(const RunFile& run_file) {
  std::vector<std::string_view> keys;
  for (const auto& [key, value] : run_file.settings->table) keys.push_back(key.str());
  return keys;
}

std::vector<NestedKey> nested_keys(const RunFile& run_file) {
  std::vector<NestedKey> out;
  for (const auto& [key, value] : run_file.settings->table) {
    add_nested_keys(value, {key.str()}, out);
  }
  return out;
}

Result<std::optional<std::string_view>> text_setting(const RunFile& run_file, std::string_view key,
                                                     std::string_view example, SettingText holds) {
  const toml::node* node = run_file.settings->table.get(key);
  if (node == nullptr) return std::optional<std::string_view>();
  if (const auto* text = node->as_string()) {
    return std::optional<std::string_view>(text->get());
  }
  std::string fix(example);
  // A namespace or a count written as a number: the fix is the same number
  // in quotes.
  bool numeric = holds == SettingText::number;
  if (const auto* number = numeric ? node->as_integer() : nullptr) {
    fix = "\"" + std::to_string(number->get()) + "\"";
  }
  return Failure{"`" + std::string(key) + "` is " + std::string(toml_type_name(node->type())) +
                 " in the run file, and must be text in quotes: write `" + std::string(key) +
                 " = " + fix + "`"};
}

}  // namespace vornik
