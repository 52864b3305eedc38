#include "base/text/redaction.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "base/text/decodings.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// The decodings searched: each kind of form alone, one after another in
// every order, up to CHAINED deep (a credential written with HTML
// references and then inside a JSON string reads back only by decoding the
// JSON first, then the references; one written twice over, "&amp;#x41;",
// by the same decoding twice). Decoded alone, a credential holding what
// reads as a form of another kind (a token with "%41" in it, written with
// HTML references) still matches. Then every kind at once, repeated up to
// MOST_ROUNDS times, for a credential written partly in one form and partly
// in another.
constexpr unsigned ALONE[] = {HTML_REFERENCES, PERCENT_ESCAPES, PERCENT_ESCAPES | PLUS_AS_SPACE,
                              BACKSLASH_ESCAPES};
constexpr unsigned AT_ONCE[] = {
    HTML_REFERENCES | PERCENT_ESCAPES | BACKSLASH_ESCAPES,
    HTML_REFERENCES | PERCENT_ESCAPES | PLUS_AS_SPACE | BACKSLASH_ESCAPES,
};
constexpr int CHAINED = 3;
constexpr int MOST_ROUNDS = 4;

// Whether the text holds a byte that starts a form the pass decodes.
bool may_decode(std::string_view text, unsigned decodings) {
  // Without a "+", a pass that reads it as a space reads as the one that
  // does not.
  if ((decodings & PLUS_AS_SPACE) != 0) return text.find('+') != std::string_view::npos;
  return ((decodings & HTML_REFERENCES) != 0 && text.find('&') != std::string_view::npos) ||
         ((decodings & PERCENT_ESCAPES) != 0 && text.find('%') != std::string_view::npos) ||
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

void find_in_decoded(const DecodedText& decoded, const std::vector<std::string>& forms,
                     std::vector<OriginalRange>& found) {
  find_forms(decoded.text, forms, found, [&decoded](std::size_t first, std::size_t last) {
    return original_range(decoded, first, last);
  });
}

// The forms found in every chain of decodings alone that starts at `text`
// and is at most `depth` long.
void find_in_chains(const DecodedText& text, int depth, const std::vector<std::string>& forms,
                    std::vector<OriginalRange>& found) {
  for (unsigned decoding : ALONE) {
    if (!may_decode(text.text, decoding)) continue;
    bool changed = false;
    DecodedText decoded = decode_once(text, decoding, changed);
    if (!changed) continue;
    find_in_decoded(decoded, forms, found);
    if (depth > 1) find_in_chains(decoded, depth - 1, forms, found);
  }
}

// The forms found in every decoding of `text` the passes make.
void find_in_decodings(std::string_view text, const std::vector<std::string>& forms,
                       std::vector<OriginalRange>& found) {
  static constexpr std::string_view STARTS = "&%+\\";
  if (text.find_first_of(STARTS) == std::string_view::npos) return;
  DecodedText as_is = undecoded(text);
  find_in_chains(as_is, CHAINED, forms, found);
  for (unsigned pass : AT_ONCE) {
    DecodedText decoded = as_is;
    for (int round = 0; round < MOST_ROUNDS && may_decode(decoded.text, pass); ++round) {
      bool changed = false;
      decoded = decode_once(decoded, pass, changed);
      if (!changed) break;
      find_in_decoded(decoded, forms, found);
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
