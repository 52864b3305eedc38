// A run-file setting, declared once beside its reader: its key, what the
// help page says of it, the fix shown for a value of another TOML type, and,
// for a number, its bounds and its value when absent. Readers of settings
// read the run file only through these declarations (SettingReader), so the
// keys a kind declares are the keys it reads, and the texts of its ranges
// and defaults are made from the same numbers as its checks.
#ifndef VORNIK_PROTOCOL_SETTING_H_
#define VORNIK_PROTOCOL_SETTING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

// The least and the most value of a number, both allowed.
struct SettingBounds {
  int least = 0;
  int most = 0;
};

struct Setting {
  std::string_view key;
  // What it means, as the help page shows it: lines apart by line feeds.
  // "{range}" stands for the bounds ("0 to 10"), "{default}" for the value
  // when absent.
  std::string_view help;
  // The value a fix shows when the key is written as another TOML type than
  // text (text_setting's `example`); empty for a required setting, whose
  // failure has no fix.
  std::string_view example = {};
  // Whether its text holds a number (text_setting's `holds`).
  SettingText holds = SettingText::words;
  // A number's bounds; nothing for text, or a number of any size.
  std::optional<SettingBounds> bounds = {};
  // The value taken when the setting is absent: a number's, or a text's;
  // neither for a setting without one.
  std::optional<int> default_number = {};
  std::string_view default_text = {};
};

// `setting`'s help with "{range}" and "{default}" written out.
std::string setting_help(const Setting& setting);

// The fix text_setting shows for `setting`: its example, else its default
// number in quotes.
std::string setting_example(const Setting& setting);

// "0" for `number`: the text of one of a setting's numbers, as its failure
// texts quote it.
std::string number_text(int number);

// Reads settings out of one run file through their declarations, keeping
// the key of every setting it was asked for (in the order first asked,
// each once). Borrows the RunFile for its lifetime; the views it returns
// borrow from the RunFile too.
class SettingReader {
 public:
  explicit SettingReader(const RunFile& run_file) : run_file_(run_file) {}

  // text_setting of the setting, with its example (setting_example) and
  // kind of text.
  Result<std::optional<std::string_view>> text(const Setting& setting);
  // The same with another fix than the declared one: a switch written as a
  // boolean keeps its meaning.
  Result<std::optional<std::string_view>> text(const Setting& setting, std::string_view example);
  // Whether the setting is written as the boolean false.
  bool written_false(const Setting& setting);
  // required_setting of the setting.
  Result<std::string_view> required(const Setting& setting);
  // required_setting's failure for the setting, which must be absent.
  Failure missing(const Setting& setting);

  const RunFile& run_file() const { return run_file_; }
  const std::vector<std::string_view>& asked() const { return asked_; }

 private:
  void note(const Setting& setting);

  const RunFile& run_file_;
  std::vector<std::string_view> asked_;
};

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_SETTING_H_
