// The decodings a reader of a printed text may apply to it, each keeping
// where in the text every decoded byte came from. A wiki's error page, an
// address or a JSON answer can hold a credential in a written form (HTML
// character references, percent escapes, JSON or C escapes) that no search
// for the credential's bytes finds, yet that a browser, a terminal tool or a
// person turns back into it; redaction (redaction.h) searches these decoded
// texts and replaces the part of the original each match came from.
//
// Pure functions; none fails.
#ifndef VORNIK_BASE_TEXT_DECODINGS_H_
#define VORNIK_BASE_TEXT_DECODINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// Which decodings one pass applies, as bits; a pass applies all it names at
// each place at once, reading the text from left to right.
enum Decoding : unsigned {
  // Character references as an HTML reader decodes them: numeric ones
  // (&#65; &#x41; &#X041;, with or without the ";", any number of leading
  // zeros; a value that is no Unicode scalar value reads as U+FFFD) and the
  // named references of ASCII characters (&sol; &equals; &colon; &amp; …,
  // each name an HTML reader knows for one; &amp &lt &gt &quot also
  // without the ";"), with &nbsp; and &fjlig;.
  HTML_REFERENCES = 1,
  // "%" and two hex digits of either case: the byte.
  PERCENT_ESCAPES = 2,
  // "+" as a space, as a form's values are written (only with
  // PERCENT_ESCAPES).
  PLUS_AS_SPACE = 4,
  // Backslash escapes as JSON, JavaScript, C and the program's own print
  // escaping write them: \uXXXX (a surrogate pair as one character),
  // \u{hex}, \x{hex} and \xHH (a byte), \" \\ \/ \' and \b \f \n \r \t \0.
  BACKSLASH_ESCAPES = 8,
};

// A written form at some place of a text: how many bytes it takes (0: no
// form there) and what it decodes to.
struct WrittenForm {
  std::size_t length = 0;
  std::string decoded{};
};

// The written form of one of the kinds `decodings` names at text[at]
// (at < text.size()).
WrittenForm written_form_at(std::string_view text, std::size_t at, unsigned decodings);

// A text decoded: its bytes, and for each the offset in the original text
// of the written form it came from. `from` has one entry more than `text`,
// the original's size, and never decreases.
struct DecodedText {
  std::string text;
  std::vector<std::uint32_t> from;
};

// The longest text decode_text maps: a longer one would not fit the
// offsets of `from`.
inline constexpr std::size_t LONGEST_DECODED_TEXT = 0xFFFFFFFEu;

// The text as it is, every byte from itself. `text` is at most
// LONGEST_DECODED_TEXT bytes.
DecodedText undecoded(std::string_view text);

// One pass of the decodings `decodings` names over `text`, its offsets
// carried through to the original `text` came from. Whether anything was
// decoded is `decoded` (false: the result equals `text`). What is not one
// of the named written forms is copied as it is.
DecodedText decode_once(const DecodedText& text, unsigned decodings, bool& decoded);

// The original range [begin, end) that the decoded bytes [first, last) of
// `text` came from: from the start of the form of `first` to the end of the
// form of the byte before `last` (first < last <= text.text.size()).
struct OriginalRange {
  std::size_t begin;
  std::size_t end;
};
OriginalRange original_range(const DecodedText& text, std::size_t first, std::size_t last);

}  // namespace vornik

#endif  // VORNIK_BASE_TEXT_DECODINGS_H_
