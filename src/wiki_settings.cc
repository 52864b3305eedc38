#include "src/wiki_settings.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "protocol/text/ascii.h"
#include "src/http/address_parts.h"
#include "protocol/text/utf8.h"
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

// Control (Cc) and format (Cf) characters, line and paragraph separators,
// private use and noncharacters: shown escaped so a message says what is
// really in the setting.
bool is_non_printing(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD ||
      c == 0x70F || c == 0x890 || c == 0x891 || c == 0x8E2 || c == 0x180E) {
    return true;
  }
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F)) {
    return true;
  }
  if (c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return true;
  if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFDD0 && c <= 0xFDEF)) return true;
  if ((c & 0xFFFE) == 0xFFFE) return true;  // U+xxFFFE, U+xxFFFF
  if (c == 0x110BD || c == 0x110CD || (c >= 0x13430 && c <= 0x1343F) ||
      (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)) {
    return true;
  }
  if (c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F)) return true;
  return c >= 0xF0000;  // supplementary private use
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

// The text of a setting that the adapter reads, or nothing when it is absent.
// A value of another TOML type fails, naming the key: taken as absent,
// `space = 4` would read namespace 0 and `token = 1` would read without a
// credential, each ending as a finished read of the wrong thing.
Result<std::optional<std::string_view>> text_setting(
    const RunFile& run_file, std::string_view key, std::string_view example) {
  const toml::node* node = run_file.settings.get(key);
  if (node == nullptr) return std::optional<std::string_view>();
  if (const auto* text = node->as_string()) {
    return std::optional<std::string_view>(text->get());
  }
  std::string fix(example);
  // A namespace written as a number: the fix is the same number in quotes.
  if (const auto* number = key == "space" ? node->as_integer() : nullptr) {
    fix = "\"" + std::to_string(number->get()) + "\"";
  }
  return Failure{"`" + std::string(key) + "` is " +
                 std::string(toml_type_name(node->type())) +
                 " in the run file, and must be text in quotes: write `" +
                 std::string(key) + " = " + fix + "`"};
}

// A MediaWiki namespace is a number: MediaWiki refuses any other value in a
// listing but reads the change list of every namespace for it, so a full and
// an incremental read would read different things.
bool is_namespace_number(std::string_view space) {
  if (space.empty() || (space.size() > 1 && space.front() == '0')) return false;
  if (space.size() > 9) return false;
  for (char c : space) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// C0 controls, DEL and the C1 controls.
bool holds_control_character(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t code = 0;
    std::size_t length = decode_utf8_at(text, i, code);
    if (length == 0) return false;  // checked valid before
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return true;
    i += length;
  }
  return false;
}

bool valid_variable_name(std::string_view name) {
  // A name with "=" or NUL cannot be an environment variable; getenv would
  // look up a different one.
  return name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string quoted_form(std::string_view text) {
  std::string quoted = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = 0;
    std::size_t length = decode_utf8_at(text, i, c);
    if (length == 0) {  // not UTF-8: never from a run file, copied as it is
      quoted += text[i++];
      continue;
    }
    i += length;
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      case '\n': quoted += "\\n"; break;
      case '\0': quoted += "\\0"; break;
      default:
        if (is_non_printing(c)) {
          quoted += "\\u{" + lower_hex(c) + "}";
        } else {
          quoted.append(text.substr(start, i - start));
        }
    }
  }
  quoted += "\"";
  return quoted;
}

Result<std::string> resolve_token(std::string_view setting) {
  if (!setting.starts_with("env:")) {
    return Failure{
        "`token` is written into the deployment's own file. Put it in the "
        "environment and write `token = \"env:NAME\"`"};
  }
  std::string name(setting.substr(4));
  const char* value =
      valid_variable_name(name) ? std::getenv(name.c_str()) : nullptr;
  if (value == nullptr || !is_valid_utf8(value)) {
    return Failure{"`token` is env:" + name + ", and " + name +
                   " is not set in this environment"};
  }
  // A line feed left at the end of a variable, or a tab, cannot go out in a
  // header, and no failure text could show where it stands without showing
  // the token.
  if (holds_control_character(value)) {
    return Failure{"`token` names " + name +
                   ", whose value holds a control character"};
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
  settings.url = std::string(trim_trailing_slashes(*url_setting));
  if (!has_web_scheme(settings.url)) {
    return Failure{"`url` is " + quoted_form(settings.url) +
                   ", and is the address of the wiki"};
  }

  if (kind == "mediawiki") {
    settings.kind = WikiKind::mediawiki;
    Result<std::optional<std::string_view>> space =
        text_setting(run_file, "space", "\"0\"");
    if (!space.ok()) return std::move(space).failure();
    if (*space) {
      if (!is_namespace_number(**space)) {
        return Failure{"`space` is " + quoted_form(**space) +
                       ", and is a MediaWiki namespace number, such as \"0\" "
                       "for articles or \"4\" for project pages"};
      }
      settings.space = std::string(**space);
    }
  } else if (kind == "confluence") {
    settings.kind = WikiKind::confluence;
    Result<std::optional<std::string_view>> space =
        text_setting(run_file, "space", "\"KEY\"");
    if (!space.ok()) return std::move(space).failure();
    if (!*space) return required_setting(run_file, "space").failure();
    settings.space = std::string(**space);
  } else {
    return Failure{"`kind` is " + quoted_form(kind) +
                   ", and is `confluence` or `mediawiki`"};
  }

  Result<std::optional<std::string_view>> token_setting =
      text_setting(run_file, "token", "\"env:NAME\"");
  if (!token_setting.ok()) return std::move(token_setting).failure();
  if (*token_setting) {
    Result<std::string> token = resolve_token(**token_setting);
    if (!token.ok()) return std::move(token).failure();
    settings.token = std::move(token).value();
    settings.token_variable = std::string((**token_setting).substr(4));
  }
  Result<std::optional<std::string_view>> rerenders =
      text_setting(run_file, "rerenders", "\"ignore\"");
  if (!rerenders.ok()) return std::move(rerenders).failure();
  if (*rerenders) {
    if (settings.kind != WikiKind::mediawiki) {
      return Failure{
          "`rerenders` is a setting of MediaWiki corpora; remove it from this "
          "Confluence corpus"};
    }
    if (**rerenders == "ignore") {
      settings.rerenders = Rerenders::ignore;
    } else if (**rerenders != "read") {
      return Failure{"`rerenders` is " + quoted_form(**rerenders) +
                     ", and is `read` or `ignore`"};
    }
  }
  Result<std::optional<std::string_view>> user_agent =
      text_setting(run_file, "user_agent", "\"name/1.0 (contact)\"");
  if (!user_agent.ok()) return std::move(user_agent).failure();
  if (*user_agent) settings.user_agent = std::string(**user_agent);

  Result<std::optional<std::string_view>> ca_file =
      text_setting(run_file, "ca_file", "\"company-ca.pem\"");
  if (!ca_file.ok()) return std::move(ca_file).failure();
  if (*ca_file) {
    std::string path = path_beside(run_file.path, **ca_file);
    Result<std::string> certificates = read_certificate_file(path);
    if (!certificates.ok()) {
      return Failure{"`ca_file` " + quoted_form(path) + ": " + certificates.error()};
    }
    settings.extra_certificates = std::move(certificates).value();
  }
  return settings;
}

}  // namespace vornik
