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

std::string_view trim_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return url;
}

bool has_web_scheme(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

// C0 controls, DEL and the C1 controls.
bool holds_control_character(std::string_view text) {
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

void add_key(std::vector<std::string_view>& all, std::string_view key) {
  if (std::find(all.begin(), all.end(), key) == all.end()) all.push_back(key);
}

// Digits alone, as a number no larger than `most`.
std::optional<int> small_number(std::string_view text, int most) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

bool valid_variable_name(std::string_view name) {
  // A name with "=" or NUL cannot be an environment variable; getenv would
  // look up a different one.
  return name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Result<int> read_retries(const RunFile& run_file) {
  TRY_ASSIGN(std::optional<std::string_view> retries,
             text_setting(run_file, "retries", "\"8\"", SettingText::number));
  if (!retries) return DEFAULT_RETRIES;
  std::optional<int> count = small_number(*retries, MOST_RETRIES);
  if (!count) {
    return Failure{"`retries` is " + quote_for_print(*retries) +
                   ", and is a number of tries from \"0\" to \"10\""};
  }
  return *count;
}

Result<std::chrono::seconds> read_progress(const RunFile& run_file) {
  TRY_ASSIGN(std::optional<std::string_view> progress,
             text_setting(run_file, "progress", "\"300\"", SettingText::number));
  if (!progress) return DEFAULT_PROGRESS_INTERVAL;
  std::optional<int> seconds = small_number(*progress, MOST_PROGRESS_SECONDS);
  if (!seconds) {
    return Failure{"`progress` is " + quote_for_print(*progress) +
                   ", and is the seconds between two progress notes, from \"0\" (none) to "
                   "\"86400\""};
  }
  return std::chrono::seconds(*seconds);
}

}  // namespace

std::vector<std::string_view> run_file_keys() {
  std::vector<std::string_view> keys;
  for (std::string_view key : RUN_FILE_KEYS) add_key(keys, key);
  for (std::string_view key : COMMON_SETTING_KEYS) add_key(keys, key);
  for (const WikiKind& kind : wiki_kinds()) {
    for (const KindKey& key : kind.keys) add_key(keys, key.name);
  }
  return keys;
}

ProgramHelp settings_help() {
  ProgramHelp help{"one wiki (" + kind_sources_help() + ")", {}};
  help.settings.push_back({"kind", kind_names_help() + " (required)"});
  help.settings.push_back({"url", "the wiki's http:// or https:// address (required)"});
  for (SettingHelp& key : kind_keys_help()) help.settings.push_back(std::move(key));
  help.settings.push_back({"token", "env:NAME, the credential is in the variable NAME"});
  help.settings.push_back({"user_agent", "the User-Agent header (default Tarvik)"});
  help.settings.push_back({"retries",
                           "0 to 10: extra tries of a request after a failure that\n"
                           "passes by itself (default 8)"});
  help.settings.push_back({"progress",
                           "seconds between two progress notes on standard error\n"
                           "(default 300; 0 for none)"});
  help.settings.push_back({"ca_file",
                           "a PEM file of authorities trusted besides the built-in\n"
                           "roots (relative to the run file's folder)"});
  return help;
}

Result<std::string> resolve_token(std::string_view setting) {
  if (!setting.starts_with("env:")) {
    return Failure{
        "`token` is written into the run file itself. Put it in the "
        "environment and write `token = \"env:NAME\"`"};
  }
  std::string name(setting.substr(4));
  const char* value = valid_variable_name(name) ? std::getenv(name.c_str()) : nullptr;
  if (value == nullptr) {
    return Failure{"`token` is env:" + name + ", and " + name + " is not set in this environment"};
  }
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
  return std::string(value);
}

std::string path_beside(std::string_view run_file_path, std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::size_t slash = run_file_path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(run_file_path.substr(0, slash + 1)) + std::string(path);
}

Result<WikiSettings> read_wiki_settings(const RunFile& run_file) {
  TRY(refuse_misspelt_keys(run_file, run_file_keys()));
  TRY_ASSIGN(std::string_view kind_setting, required_setting(run_file, "kind"));
  std::string kind = ascii_lower(kind_setting);

  TRY_ASSIGN(std::string_view url_setting, required_setting(run_file, "url"));
  // User information is looked for first, so that no later text quotes a
  // url that carries a credential.
  if (has_user_info(url_setting)) {
    return Failure{
        "`url` carries a user name or password. Put the credential in the "
        "environment and write `token = \"env:NAME\"`"};
  }
  std::string url(trim_trailing_slashes(url_setting));
  if (!has_web_scheme(url)) {
    if (!url.empty() && url.find("://") == std::string::npos) {
      return Failure{"`url` is " + quote_for_print(url) +
                     ", which lacks its scheme: begin it with `https://` or `http://`"};
    }
    return Failure{"`url` is " + quote_for_print(url) + ", and is the address of the wiki"};
  }

  WikiSettings settings;
  TRY_ASSIGN(settings.kind, wiki_kind_named(kind));
  TRY(settings.kind->read_space(run_file, std::move(url), settings.corpus));

  TRY_ASSIGN(std::optional<std::string_view> token_setting,
             text_setting(run_file, "token", "\"env:NAME\""));
  if (token_setting) {
    TRY_ASSIGN(settings.token, resolve_token(*token_setting));
  }
  TRY(settings.kind->read_options(run_file, settings.corpus));
  TRY(refuse_keys_of_other_kinds(run_file, *settings.kind));
  TRY_ASSIGN(std::optional<std::string_view> user_agent,
             text_setting(run_file, "user_agent", "\"name/1.0 (contact)\""));
  if (user_agent) settings.user_agent = std::string(*user_agent);
  TRY_ASSIGN(settings.retries, read_retries(run_file));
  TRY_ASSIGN(settings.progress, read_progress(run_file));

  TRY_ASSIGN(std::optional<std::string_view> ca_file,
             text_setting(run_file, "ca_file", "\"company-ca.pem\""));
  if (ca_file) {
    std::string path = path_beside(run_file.path, *ca_file);
    Result<std::string> certificates = read_certificate_file(path);
    if (!certificates.ok()) {
      return Failure{"`ca_file` " + quote_for_print(path) + ": " + certificates.error()};
    }
    settings.extra_certificates = std::move(certificates).value();
  }
  return settings;
}

}  // namespace vornik
