/*
 * Turns a parsed run file into `WikiSettings`, or into the first failure met. `read_wiki_settings`
 * drives the rest: each TRY returns at once, so the order of its statements is the order in which
 * a user sees problems. Settings that depend on the kind are left to the row found in the table,
 * whose two stages stand on either side of the token. The same declarations feed the reading, the
 * list of known keys and the help page, so bounds and defaults are written once.
 */
#include "src/wiki_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/text/ascii.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"
#include "protocol/misspelt_keys.h"
#include "src/http/address_parts.h"
#include "src/http/certificate_file.h"

namespace vornik {
namespace {

// An exact comparison of the beginning alone: the scheme must be in small letters, and what
// follows it is not looked at.
bool has_web_scheme(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

// C0 controls, DEL and the C1 controls.
bool holds_control_character(std::string_view text) {
  // Goes by characters, not bytes: a C1 control takes two bytes in UTF-8, and its second byte,
  // 0x80 to 0x9F, also ends ordinary letters, as in "À" (C3 80).
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(text, i, code);
    if (length == 0) return false;  // checked valid before
    if (is_control_character(code)) return true;
    i += length;
  }
  return false;
}

// Keeps the first occurrence and its place. The views borrow the keys' text, so that text must
// outlive the list.
void add_key(std::vector<std::string_view>& all, std::string_view key) {
  if (std::find(all.begin(), all.end(), key) == all.end()) all.push_back(key);
}

// Digits alone, as a number no larger than `most`.
std::optional<int> small_number(std::string_view text, int most) {
  // Nine digits reach at most 999999999, which fits an int. Length counts leading zeros too, so
  // "0000000005" is refused. `most` must not be negative, since the cast below would make it a
  // huge limit.
  if (text.size() > 9) return std::nullopt;
  std::optional<std::uint64_t> value = decimal_number(text, static_cast<std::uint64_t>(most));
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

bool valid_variable_name(std::string_view name) {
  // A name with "=" or NUL cannot be an environment variable; getenv would
  // look up a different one.
  return name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Result<int> read_retries(SettingReader& reader) {
  TRY_ASSIGN(std::optional<std::string_view> retries, reader.text(RETRIES_SETTING));
  if (!retries) return *RETRIES_SETTING.default_number;
  const SettingBounds bounds = *RETRIES_SETTING.bounds;
  std::optional<int> count = small_number(*retries, bounds.most);
  // `small_number` checks only the upper bound and gives nothing for text that is not a number, so
  // the lower bound is tested here. With `least` at 0 that test refuses nothing more, but it keeps
  // the declaration in force if it is raised.
  if (!count || *count < bounds.least) {
    return Failure{"`retries` is " + quote_for_print(*retries) +
                   ", and is a number of tries from \"" + number_text(bounds.least) + "\" to \"" +
                   number_text(bounds.most) + "\""};
  }
  return *count;
}

Result<std::chrono::seconds> read_progress(SettingReader& reader) {
  TRY_ASSIGN(std::optional<std::string_view> progress, reader.text(PROGRESS_SETTING));
  // The default is returned as declared, without passing through the bounds check below.
  if (!progress) return std::chrono::seconds(*PROGRESS_SETTING.default_number);
  const SettingBounds bounds = *PROGRESS_SETTING.bounds;
  std::optional<int> seconds = small_number(*progress, bounds.most);
  if (!seconds || *seconds < bounds.least) {
    return Failure{"`progress` is " + quote_for_print(*progress) +
                   ", and is the seconds between two progress notes, from \"" +
                   number_text(bounds.least) + "\" (none) to \"" + number_text(bounds.most) + "\""};
  }
  return std::chrono::seconds(*seconds);
}

}  // namespace

// Kinds may share a key, and a protocol key could recur among the settings, so each one goes
// through `add_key`.
std::vector<std::string_view> run_file_keys() {
  std::vector<std::string_view> keys;
  for (std::string_view key : RUN_FILE_KEYS) add_key(keys, key);
  for (const Setting* setting : COMMON_SETTINGS) add_key(keys, setting->key);
  for (const WikiKind& kind : wiki_kinds()) {
    for (const Setting* setting : kind.settings) add_key(keys, setting->key);
  }
  return keys;
}

// The common settings' lines of the help page, each kind's keys after
// `url`.
ProgramHelp settings_help() {
  ProgramHelp help{"one wiki (" + kind_sources_help() + ")", {}};
  for (const Setting* setting : COMMON_SETTINGS) {
    // Compares addresses, which works because the list points at these very declarations. The
    // kinds' names go before the help text, giving "mediawiki or confluence (required)".
    if (setting == &KIND_SETTING) {
      help.settings.push_back({"kind", kind_names_help() + " " + setting_help(KIND_SETTING)});
      continue;
    }
    help.settings.push_back({std::string(setting->key), setting_help(*setting)});
    if (setting == &URL_SETTING) {
      // The temporary list lives until the loop ends, so its entries can be moved out.
      for (SettingHelp& key : kind_keys_help()) help.settings.push_back(std::move(key));
    }
  }
  return help;
}

Result<std::string> resolve_token(std::string_view setting) {
  // The refusal does not quote the setting, since the text may be the credential itself.
  if (!setting.starts_with("env:")) {
    return Failure{
        "`token` is written into the run file itself. Put it in the "
        "environment and write `token = \"env:NAME\"`"};
  }
  std::string name(setting.substr(4));
  // A name that cannot be a variable's is never looked up and is reported as one that is not set.
  const char* value = valid_variable_name(name) ? std::getenv(name.c_str()) : nullptr;
  if (value == nullptr) {
    return Failure{"`token` is env:" + name + ", and " + name + " is not set in this environment"};
  }
  // Must come before the search for control characters, which stops at the first malformed byte
  // and would miss a control after it.
  if (!is_valid_utf8(value)) {
    return Failure{"`token` names " + name + ", whose value is not UTF-8 text"};
  }
  if (*value == '\0') return Failure{"`token` names " + name + ", which is set but empty"};
  // A line feed left at the end of a variable, or a tab, cannot go out in a
  // header, and no failure text could show where it stands without showing
  // the token.
  if (holds_control_character(value)) {
    return Failure{"`token` names " + name + ", whose value holds a control character"};
  }
  // A copy, because the storage getenv points to may change when the environment does.
  return std::string(value);
}

std::string path_beside(std::string_view run_file_path, std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  // The slash is kept with the folder: "conf/run.toml" and "ca.pem" give "conf/ca.pem",
  // "/run.toml" gives "/ca.pem", and "run.toml" leaves "ca.pem" as it is.
  std::size_t slash = run_file_path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(run_file_path.substr(0, slash + 1)) + std::string(path);
}

Result<WikiSettings> read_wiki_settings(SettingReader& reader) {
  const RunFile& run_file = reader.run_file();
  // Comes before the required keys are asked for, so that a misspelt `kind` or `url` is reported
  // as misspelt and not as missing.
  TRY(refuse_misspelt_keys(run_file, run_file_keys()));
  TRY_ASSIGN(std::string_view kind_setting, reader.required(KIND_SETTING));
  // `wiki_kind_named` compares exactly, so "MediaWiki" must become "mediawiki" first.
  std::string kind = ascii_lower(kind_setting);

  TRY_ASSIGN(std::string_view url_setting, reader.required(URL_SETTING));
  // User information is looked for first, so that no later text quotes a
  // url that carries a credential.
  if (has_user_info(url_setting)) {
    return Failure{
        "`url` carries a user name or password. Put the credential in the "
        "environment and write `token = \"env:NAME\"`"};
  }
  std::string url(without_trailing_slashes(url_setting));
  if (!has_web_scheme(url)) {
    if (!url.empty() && url.find("://") == std::string::npos) {
      return Failure{"`url` is " + quote_for_print(url) +
                     ", which lacks its scheme: begin it with `https://` or `http://`"};
    }
    return Failure{"`url` is " + quote_for_print(url) + ", and is the address of the wiki"};
  }

  WikiSettings settings;
  // The value of `kind` is judged only now, so a malformed url is reported before an unknown kind.
  TRY_ASSIGN(settings.kind, wiki_kind_named(kind));
  // `url` is moved into the kind's settings and must not be used after this line.
  TRY_ASSIGN(ReadKindOptions read_options, settings.kind->read_space(reader, std::move(url)));

  TRY_ASSIGN(std::optional<std::string_view> token_setting, reader.text(TOKEN_SETTING));
  // Without the setting, `settings.token` stays empty; a `token` that is written but cannot be
  // resolved ends the reading.
  if (token_setting) {
    TRY_ASSIGN(settings.token, resolve_token(*token_setting));
  }
  TRY_ASSIGN(settings.kind_settings, read_options(reader));
  // Runs after both stages, so a failure in the kind's own settings is reported before a key that
  // belongs to another kind.
  TRY(refuse_keys_of_other_kinds(reader, *settings.kind));
  TRY_ASSIGN(std::optional<std::string_view> user_agent, reader.text(USER_AGENT_SETTING));
  if (user_agent) settings.user_agent = std::string(*user_agent);
  TRY_ASSIGN(settings.retries, read_retries(reader));
  TRY_ASSIGN(settings.progress, read_progress(reader));

  TRY_ASSIGN(std::optional<std::string_view> ca_file, reader.text(CA_FILE_SETTING));
  if (ca_file) {
    // The failure below quotes this resolved path, not the text as written, which shows where the
    // file was looked for.
    std::string path = path_beside(run_file.path, *ca_file);
    Result<std::string> certificates = read_certificate_file(path);
    if (!certificates.ok()) {
      return Failure{"`ca_file` " + quote_for_print(path) + ": " + certificates.error()};
    }
    settings.extra_certificates = std::move(certificates).value();
  }
  return settings;
}

// The reader ends with this call, and with it the record of the keys asked; a caller that needs
// that record passes its own reader to the other overload.
Result<WikiSettings> read_wiki_settings(const RunFile& run_file) {
  SettingReader reader(run_file);
  return read_wiki_settings(reader);
}

}  // namespace vornik
