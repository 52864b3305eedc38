#include "src/wiki_settings.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "protocol/misspelt_keys.h"
#include "base/text/ascii.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"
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

// The kinds of wiki: the value of `kind` that names each, and the keys of
// its own settings.
struct KindEntry {
  std::string_view name;
  WikiKind kind;
  std::span<const std::string_view> keys;
};

constexpr KindEntry KINDS[] = {
    {"confluence", WikiKind::confluence, CONFLUENCE_SETTING_KEYS},
    {"mediawiki", WikiKind::mediawiki, MEDIAWIKI_SETTING_KEYS},
};

std::optional<WikiKind> kind_named(std::string_view name) {
  for (const KindEntry& entry : KINDS) {
    if (entry.name == name) return entry.kind;
  }
  return std::nullopt;
}

void add_keys(std::vector<std::string_view>& all, std::span<const std::string_view> keys) {
  for (std::string_view key : keys) {
    if (std::find(all.begin(), all.end(), key) == all.end()) all.push_back(key);
  }
}

// The kind's own settings that come before the token: where to read.
Status read_corpus_space(const RunFile& run_file, std::string url, WikiSettings& settings) {
  switch (settings.kind) {
    case WikiKind::confluence: {
      ConfluenceSettings confluence{std::move(url), {}};
      Status read = read_confluence_space(run_file, confluence);
      settings.corpus = std::move(confluence);
      return read;
    }
    case WikiKind::mediawiki: {
      MediaWikiSettings mediawiki;
      mediawiki.url = std::move(url);
      Status read = read_mediawiki_space(run_file, mediawiki);
      settings.corpus = std::move(mediawiki);
      return read;
    }
  }
  std::abort();  // not reached: every kind has its case above
}

// The kind's own settings that come after the token: how to read.
Status read_corpus_options(const RunFile& run_file, WikiSettings& settings) {
  switch (settings.kind) {
    case WikiKind::confluence:
      return read_confluence_options(run_file, std::get<ConfluenceSettings>(settings.corpus));
    case WikiKind::mediawiki:
      return read_mediawiki_options(run_file, std::get<MediaWikiSettings>(settings.corpus));
  }
  std::abort();  // not reached: every kind has its case above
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
  Result<std::optional<std::string_view>> retries = text_setting(run_file, "retries", "\"8\"");
  if (!retries.ok()) return std::move(retries).failure();
  if (!*retries) return DEFAULT_RETRIES;
  std::optional<int> count = small_number(**retries, MOST_RETRIES);
  if (!count) {
    return Failure{"`retries` is " + quote_for_print(**retries) +
                   ", and is a number of tries from \"0\" to \"10\""};
  }
  return *count;
}

}  // namespace

std::vector<std::string_view> run_file_keys() {
  std::vector<std::string_view> keys;
  add_keys(keys, RUN_FILE_KEYS);
  add_keys(keys, COMMON_SETTING_KEYS);
  for (const KindEntry& entry : KINDS) add_keys(keys, entry.keys);
  return keys;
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
  Status keys = refuse_misspelt_keys(run_file, run_file_keys());
  if (!keys.ok()) return std::move(keys).failure();
  Result<std::string_view> kind_setting = required_setting(run_file, "kind");
  if (!kind_setting.ok()) return std::move(kind_setting).failure();
  std::string kind = ascii_lower(*kind_setting);

  Result<std::string_view> url_setting = required_setting(run_file, "url");
  if (!url_setting.ok()) return std::move(url_setting).failure();
  WikiSettings settings;
  // User information is looked for first, so that no later text quotes a
  // url that carries a credential.
  if (has_user_info(*url_setting)) {
    return Failure{
        "`url` carries a user name or password. Put the credential in the "
        "environment and write `token = \"env:NAME\"`"};
  }
  std::string url(trim_trailing_slashes(*url_setting));
  if (!has_web_scheme(url)) {
    if (!url.empty() && url.find("://") == std::string::npos) {
      return Failure{"`url` is " + quote_for_print(url) +
                     ", which lacks its scheme: begin it with `https://` or `http://`"};
    }
    return Failure{"`url` is " + quote_for_print(url) + ", and is the address of the wiki"};
  }

  std::optional<WikiKind> kind_value = kind_named(kind);
  if (!kind_value) {
    return Failure{"`kind` is " + quote_for_print(kind) + ", and is `confluence` or `mediawiki`"};
  }
  settings.kind = *kind_value;
  Status space = read_corpus_space(run_file, url, settings);
  if (!space.ok()) return std::move(space).failure();

  Result<std::optional<std::string_view>> token_setting =
      text_setting(run_file, "token", "\"env:NAME\"");
  if (!token_setting.ok()) return std::move(token_setting).failure();
  if (*token_setting) {
    Result<std::string> token = resolve_token(**token_setting);
    if (!token.ok()) return std::move(token).failure();
    settings.token = std::move(token).value();
  }
  Status options = read_corpus_options(run_file, settings);
  if (!options.ok()) return std::move(options).failure();
  Result<std::optional<std::string_view>> user_agent =
      text_setting(run_file, "user_agent", "\"name/1.0 (contact)\"");
  if (!user_agent.ok()) return std::move(user_agent).failure();
  if (*user_agent) settings.user_agent = std::string(**user_agent);
  Result<int> retries = read_retries(run_file);
  if (!retries.ok()) return std::move(retries).failure();
  settings.retries = *retries;

  Result<std::optional<std::string_view>> ca_file =
      text_setting(run_file, "ca_file", "\"company-ca.pem\"");
  if (!ca_file.ok()) return std::move(ca_file).failure();
  if (*ca_file) {
    std::string path = path_beside(run_file.path, **ca_file);
    Result<std::string> certificates = read_certificate_file(path);
    if (!certificates.ok()) {
      return Failure{"`ca_file` " + quote_for_print(path) + ": " + certificates.error()};
    }
    settings.extra_certificates = std::move(certificates).value();
  }
  return settings;
}

}  // namespace vornik
