#include "base/text/redaction.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"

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

}  // namespace

std::string redact_secrets(std::string_view text, const std::vector<std::string>& forms) {
  std::vector<const std::string*> longest_first;
  for (const std::string& form : forms) {
    if (!form.empty()) longest_first.push_back(&form);
  }
  std::stable_sort(
      longest_first.begin(), longest_first.end(),
      [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
  std::string out(text);
  for (const std::string* form : longest_first) out = replace_form(out, *form);
  return out;
}

std::string redacted_for_print(std::string_view text, const std::vector<std::string>& forms,
                               std::size_t characters) {
  std::string redacted = redact_secrets(text, forms);
  return escape_for_print(first_characters(redacted, characters));
}

}  // namespace vornik
