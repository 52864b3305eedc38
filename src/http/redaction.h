// Keeping the credential out of every text the program prints. A wiki can
// echo the request's headers in an error page, and a failure text quotes
// that page; redaction replaces the credential there before the text is cut
// or printed.
#ifndef VORNIK_SRC_HTTP_REDACTION_H_
#define VORNIK_SRC_HTTP_REDACTION_H_

#include <cstddef>
#include <optional>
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

// The texts that must never be printed for this token: the token itself;
// when it holds a colon (and so goes out as Basic), also its Base64 form and
// the part after the first colon (the password). Each of these also as a
// wiki may echo it: percent-encoded (upper- and lower-case hex), and inside
// a JSON string (`"` and `\` escaped, "/" escaped or not, characters above
// ASCII as they are or as \uXXXX in either case of hex, as PHP and others
// write them). Distinct forms only, the token first. Empty for no token or
// an empty one.
std::vector<std::string> secret_forms(const std::optional<std::string>& token);

// The text with every occurrence of each form replaced by REDACTION_MARK,
// longer forms first. A form of SHORT_SECRET_BYTES bytes or more is replaced
// wherever it occurs; a shorter one only where neither the byte before nor
// the byte after it is an ASCII letter or digit. Works on bytes; a form that
// is valid UTF-8 never matches inside another character. Cannot fail.
std::string redact_secrets(std::string_view text,
                           const std::vector<std::string>& forms);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_REDACTION_H_
