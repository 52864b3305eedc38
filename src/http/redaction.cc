#include "src/http/redaction.h"

#include <algorithm>

#include "protocol/text/ascii.h"
#include "src/http/credentials.h"

namespace vornik {
namespace {

// Whether the occurrence of `length` bytes at `at` stands alone.
bool stands_alone(std::string_view text, std::size_t at, std::size_t length) {
  bool open_before = at == 0 || !is_ascii_alphanumeric(text[at - 1]);
  std::size_t end = at + length;
  bool open_after = end == text.size() || !is_ascii_alphanumeric(text[end]);
  return open_before && open_after;
}

std::string replace_form(std::string_view text, std::string_view form) {
  bool short_form = form.size() < SHORT_SECRET_BYTES;
  std::string out;
  std::size_t copied = 0;
  std::size_t at = text.find(form);
  while (at != std::string_view::npos) {
    if (!short_form || stands_alone(text, at, form.size())) {
      out.append(text.substr(copied, at - copied));
      out += REDACTION_MARK;
      copied = at + form.size();
      at = text.find(form, copied);
    } else {
      at = text.find(form, at + 1);
    }
  }
  out.append(text.substr(copied));
  return out;
}

// The text as a JSON string's content shows it when "/" is escaped too, as
// PHP's json_encode does by default (a MediaWiki error answer echoing a
// header writes "Basic dXNl\/..."); empty when that changes nothing.
std::string json_escaped(std::string_view text) {
  std::string out;
  bool changed = false;
  for (char c : text) {
    if (c == '/' || c == '"' || c == '\\') {
      out += '\\';
      changed = true;
    }
    out += c;
  }
  return changed ? out : std::string();
}

}  // namespace

std::vector<std::string> secret_forms(const std::optional<std::string>& token) {
  std::vector<std::string> forms;
  if (!token || token->empty()) return forms;
  forms.push_back(*token);
  std::size_t colon = token->find(':');
  if (colon != std::string::npos) {
    forms.push_back(encode_base64(*token));
    std::string password = token->substr(colon + 1);
    if (!password.empty()) forms.push_back(std::move(password));
  }
  std::size_t plain = forms.size();
  for (std::size_t i = 0; i < plain; ++i) {
    std::string escaped = json_escaped(forms[i]);
    if (!escaped.empty()) forms.push_back(std::move(escaped));
  }
  return forms;
}

std::string redact_secrets(std::string_view text,
                           const std::vector<std::string>& forms) {
  std::vector<const std::string*> longest_first;
  for (const std::string& form : forms) {
    if (!form.empty()) longest_first.push_back(&form);
  }
  std::stable_sort(longest_first.begin(), longest_first.end(),
                   [](const std::string* a, const std::string* b) {
                     return a->size() > b->size();
                   });
  std::string out(text);
  for (const std::string* form : longest_first) out = replace_form(out, *form);
  return out;
}

}  // namespace vornik
