/*
 * Replaces the excerpt of a 404 failure whose body starts like markup with the page's text,
 * redacted, cut and escaped in that order; other failures return unchanged.
 */
#include "src/reader/error_page_words.h"

#include <algorithm>
#include <string_view>

#include "base/text/printable.h"
#include "base/text/redaction.h"
#include "base/text/utf8.h"
#include "src/html/html_to_text.h"
#include "src/http/http_client.h"

namespace vornik {
namespace {

// The words of an HTML page, on one line.
std::string page_words(std::string_view page) {
  std::string words = html_to_text(page);
  std::replace(words.begin(), words.end(), '\n', ' ');
  return words;
}

}  // namespace

RequestFailure with_error_page_words(RequestFailure failure,
                                     const std::vector<std::string>& secret_forms) {
  if (failure.kind != RequestFailureKind::error_status || failure.status != 404) return failure;
  // Leading white space is dropped first, so a page starting "\n <!DOCTYPE" still counts as HTML.
  std::string_view trimmed = trim_white_space(failure.body);
  if (!trimmed.starts_with('<')) return failure;
  std::string words = redact_secrets(page_words(trimmed), secret_forms);
  failure.excerpt = escape_for_print(first_characters(words, ERROR_BODY_CHARS));
  return failure;
}

}  // namespace vornik
