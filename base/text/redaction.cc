#include "base/text/redaction.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"
#include "base/text/decodings.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// The decodings searched before a form is matched: each kind of form
// alone, one after another in every order, up to CHAINED deep (a
// credential written with HTML references and then inside a JSON string
// reads back only by decoding the JSON first, then the references; one
// written twice over, "&amp;#x41;", by the same decoding twice). Decoded
// alone, a credential holding what reads as a form of another kind (a
// token with "%41" in it, written with HTML references) still matches.
constexpr unsigned ALONE[] = {HTML_REFERENCES, PERCENT_ESCAPES, PERCENT_ESCAPES | PLUS_AS_SPACE,
                              BACKSLASH_ESCAPES};
constexpr int CHAINED = 2;
// What a form's byte may stand as where it is matched: any written form of
// any kind, so that a text that writes some of its bytes and leaves others
// as they are (a "%" among them) still matches.
constexpr unsigned ANY_FORM = HTML_REFERENCES | PERCENT_ESCAPES | PLUS_AS_SPACE | BACKSLASH_ESCAPES;
// The ways tried per place where a byte fits both as it is and written
// ("&" against "&amp;"), so that no text makes the search take long.
constexpr int MOST_TRIES = 256;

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

bool starts_written_form(char c) { return c == '&' || c == '%' || c == '+' || c == '\\'; }

// Where a match of form[i..] that starts at text[at] ends, each byte of the
// form standing as it is or inside a written form that decodes to it and
// the bytes after it; npos for none.
std::size_t match_end(std::string_view text, std::string_view form, std::size_t i, std::size_t at,
                      int& tries) {
  while (i < form.size()) {
    if (at >= text.size()) return std::string_view::npos;
    bool as_is = text[at] == form[i];
    if (starts_written_form(text[at])) {
      WrittenForm written = written_form_at(text, at, ANY_FORM);
      if (written.length > 0 && form.substr(i).starts_with(written.decoded)) {
        if (!as_is) {
          i += written.decoded.size();
          at += written.length;
          continue;
        }
        if (--tries < 0) return std::string_view::npos;
        std::size_t end =
            match_end(text, form, i + written.decoded.size(), at + written.length, tries);
        if (end != std::string_view::npos) return end;
      }
    }
    if (!as_is) return std::string_view::npos;
    ++i;
    ++at;
  }
  return at;
}

// The forms by their first byte.
using FormsByFirstByte = std::array<std::vector<const std::string*>, 256>;

FormsByFirstByte by_first_byte(const std::vector<std::string>& forms) {
  FormsByFirstByte table;
  for (const std::string& form : forms) {
    if (!form.empty()) table[static_cast<unsigned char>(form[0])].push_back(&form);
  }
  return table;
}

// Every occurrence of each form in `text`, as it is or with any of its
// bytes written, overlapping ones too (a token "abab" in "ababab" leaves
// nothing of it), as ranges of `text`: what `to_original` maps into the
// text redaction works on. Each place is tried only for the forms whose
// first byte stands there, as it is or written.
template <typename ToOriginal>
void find_forms(std::string_view text, const FormsByFirstByte& forms,
                std::vector<OriginalRange>& found, ToOriginal to_original) {
  auto try_forms = [&](std::size_t at, const std::vector<const std::string*>& candidates) {
    for (const std::string* form : candidates) {
      int tries = MOST_TRIES;
      std::size_t end = match_end(text, *form, 0, at, tries);
      if (end == std::string_view::npos) continue;
      bool short_form = form->size() < SHORT_SECRET_BYTES;
      if (!short_form || stands_alone(text, at, end - at)) found.push_back(to_original(at, end));
    }
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (!forms[c].empty()) try_forms(at, forms[c]);
    if (!starts_written_form(text[at])) continue;
    WrittenForm written = written_form_at(text, at, ANY_FORM);
    if (written.length == 0) continue;
    unsigned char first = static_cast<unsigned char>(written.decoded[0]);
    // A form of the byte as it is was tried already.
    if (first != c && !forms[first].empty()) try_forms(at, forms[first]);
  }
}

void find_in_decoded(const DecodedText& decoded, const FormsByFirstByte& forms,
                     std::vector<OriginalRange>& found) {
  find_forms(decoded.text, forms, found, [&decoded](std::size_t first, std::size_t last) {
    return original_range(decoded, first, last);
  });
}

// The forms found in every chain of decodings alone that starts at `text`
// and is at most `depth` long.
void find_in_chains(const DecodedText& text, int depth, const FormsByFirstByte& forms,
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
void find_in_decodings(std::string_view text, const FormsByFirstByte& forms,
                       std::vector<OriginalRange>& found) {
  static constexpr std::string_view STARTS = "&%+\\";
  if (text.find_first_of(STARTS) == std::string_view::npos) return;
  DecodedText as_is = undecoded(text);
  find_in_chains(as_is, CHAINED, forms, found);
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
  FormsByFirstByte table = by_first_byte(forms);
  std::vector<OriginalRange> found;
  find_forms(text, table, found, [](std::size_t first, std::size_t last) {
    return OriginalRange{first, last};
  });
  if (text.size() <= LONGEST_DECODED_TEXT) find_in_decodings(text, table, found);
  if (found.empty()) return std::string(text);
  return replaced(text, std::move(found));
}

std::string redacted_for_print(std::string_view text, const std::vector<std::string>& forms,
                               std::size_t characters) {
  std::string redacted = redact_secrets(text, forms);
  return escape_for_print(first_characters(redacted, characters));
}

}  // namespace vornik
