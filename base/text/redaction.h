// Keeping a credential out of every text the program prints. A wiki can
// echo the request's headers in an error page, and a failure text quotes
// that page; redaction replaces the credential there before the text is cut
// or printed. What the credential looks like (its forms: the token, its
// Base64, ...) is the caller's to say: src/http/credentials.h derives them
// from the token; how a text may write each form (HTML references, percent
// and JSON escapes) is found here, by decoding the text.
#ifndef VORNIK_BASE_TEXT_REDACTION_H_
#define VORNIK_BASE_TEXT_REDACTION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// What stands in a text where a credential stood.
inline constexpr std::string_view REDACTION_MARK = "[token]";

// Forms shorter than this are replaced only where they stand alone (see
// redact_secrets), so that a token such as "abc" does not turn every
// "abcdef" of an error page into "[token]def".
inline constexpr std::size_t SHORT_SECRET_BYTES = 8;

// The text with every occurrence of each form replaced by REDACTION_MARK.
// An occurrence is found in the text as it is and in every decoding of it a
// reader may apply (decodings.h: HTML character references, percent
// escapes, JSON and C escapes, one kind after another up to two deep), and
// in each of these each byte of the form may stand as it is or inside any
// one written form that decodes to it (so "%41" in a token is found though
// the text wrote its spaces as %20). An occurrence in a decoded text
// replaces the whole part of the original it was decoded from, so that no
// decoding of the result gives the form back; occurrences that overlap are
// replaced as one. A form of SHORT_SECRET_BYTES bytes or more is replaced
// wherever it occurs; a shorter one only where neither the byte before nor
// the byte after it (in the text it was found in) is an ASCII letter or
// digit. Works on bytes; a form that is valid UTF-8 never matches inside
// another character. A text longer than LONGEST_DECODED_TEXT is searched
// without decoding. About 2 s for 8 MiB of text dense with written forms,
// 0.06 s for 8 MiB without any. Cannot fail.
std::string redact_secrets(std::string_view text, const std::vector<std::string>& forms);

// How a failure text quotes a text that may hold a credential (what a wiki
// sent, an address it gave): the forms redacted first, then the text cut
// after its first `characters` characters (Unicode scalar values; no cut by
// default), then escaped for print (printable.h). In any other order a
// credential would pass: cut first, the start of one that straddles the cut
// stays; escaped first, one holding a character that is escaped no longer
// matches its forms. Cannot fail.
std::string redacted_for_print(std::string_view text, const std::vector<std::string>& forms,
                               std::size_t characters = std::string_view::npos);

}  // namespace vornik

#endif  // VORNIK_BASE_TEXT_REDACTION_H_
