#include "base/text/redaction.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "base/text/decodings.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// The decodings searched, each pass repeated on its own result while it
// decodes something (a text written twice over, "&amp;#x41;"), at most
// MOST_ROUNDS times. Each kind of form alone, so that a credential holding
// what reads as a form of another kind (a token with "%41" in it, written
// with HTML references) is still found; then all of them at once, for a
// credential written partly in one form and partly in another.
constexpr unsigned PASSES[] = {
    HTML_REFERENCES,
    PERCENT_ESCAPES,
    PERCENT_ESCAPES | PLUS_AS_SPACE,
    BACKSLASH_ESCAPES,
    HTML_REFERENCES | PERCENT_ESCAPES | BACKSLASH_ESCAPES,
    HTML_REFERENCES | PERCENT_ESCAPES | PLUS_AS_SPACE | BACKSLASH_ESCAPES,
};
constexpr int MOST_ROUNDS = 4;

// Whether the text holds a byte that starts a form the pass decodes.
bool may_decode(std::string_view text, unsigned decodings) {
  return ((decodings & HTML_REFERENCES) != 0 && text.find('&') != std::string_view::npos) ||
         ((decodings & PERCENT_ESCAPES) != 0 && text.find('%') != std::string_view::npos) ||
         ((decodings & PLUS_AS_SPACE) != 0 && text.find('+') != std::string_view::npos) ||
         ((decodings & BACKSLASH_ESCAPES) != 0 && text.find('\\') != std::string_view::npos);
}

// Whether the occurrence of `length` bytes at `at` stands alone.
bool stands_alone(std::string_view text, std::size_t at, std::size_t length) {
  bool open_before = at == 0 || !is_ascii_alphanumeric(text[at - 1]);
  std::size_t end = at + length;
  bool open_after = end == text.size() || !is_ascii_alphanumeric(text[end]);
  return open_before && open_after;
}

// Every occurrence of each form in `text`, overlapping ones too (a token
// "abab" in "ababab" leaves nothing of it), as ranges of `text`: what
// `to_original` maps into the text redaction works on.
template <typename ToOriginal>
void find_forms(std::string_view text, const std::vector<std::string>& forms,
                std::vector<OriginalRange>& found, ToOriginal to_original) {
  for (const std::string& form : forms) {
    if (form.empty()) continue;
    bool short_form = form.size() < SHORT_SECRET_BYTES;
    for (std::size_t at = text.find(form); at != std::string_view::npos;
         at = text.find(form, at + 1)) {
      if (!short_form || stands_alone(text, at, form.size())) {
        found.push_back(to_original(at, at + form.size()));
      }
    }
  }
}

// The forms found in every decoding of `text` a pass makes.
void find_in_decodings(std::string_view text, const std::vector<std::string>& forms,
                       std::vector<OriginalRange>& found) {
  for (unsigned pass : PASSES) {
    if (!may_decode(text, pass)) continue;
    DecodedText decoded = undecoded(text);
    for (int round = 0; round < MOST_ROUNDS && may_decode(decoded.text, pass); ++round) {
      bool changed = false;
      decoded = decode_once(decoded, pass, changed);
      if (!changed) break;
      find_forms(decoded.text, forms, found, [&decoded](std::size_t first, std::size_t last) {
        return original_range(decoded, first, last);
      });
    }
  }
}

// The text with each range replaced by REDACTION_MARK; ranges that overlap
// are one, ranges that only touch stay two.
std::string replaced(std::string_view text, std::vector<OriginalRange> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const OriginalRange& a, const OriginalRange& b) {
    return a.begin < b.begin || (a.begin == b.begin && a.end > b.end);
  });
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < ranges.size();) {
    std::size_t begin = ranges[i].begin;
    std::size_t end = ranges[i].end;
    for (++i; i < ranges.size() && ranges[i].begin < end; ++i) end = std::max(end, ranges[i].end);
    out.append(text.substr(copied, begin - copied));
    out += REDACTION_MARK;
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string redact_secrets(std::string_view text, const std::vector<std::string>& forms) {
  std::vector<OriginalRange> found;
  find_forms(text, forms, found, [](std::size_t first, std::size_t last) {
    return OriginalRange{first, last};
  });
  if (text.size() <= LONGEST_DECODED_TEXT) find_in_decodings(text, forms, found);
  if (found.empty()) return std::string(text);
  return replaced(text, std::move(found));
}

std::string redacted_for_print(std::string_view text, const std::vector<std::string>& forms,
                               std::size_t characters) {
  std::string redacted = redact_secrets(text, forms);
  return escape_for_print(first_characters(redacted, characters));
}

}  // namespace vornik
