// How a client presents itself: the Authorization value chosen from the
// token and the User-Agent chosen from the setting; and the forms of the
// token that no printed text may show (protocol/text/redaction.h replaces
// them). Pure functions; they cannot fail (a value unfit for a header is
// caught when the transport is built, and every request then fails before
// anything is sent).
#ifndef VORNIK_SRC_HTTP_CREDENTIALS_H_
#define VORNIK_SRC_HTTP_CREDENTIALS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// The User-Agent when the setting leaves none.
inline constexpr std::string_view DEFAULT_USER_AGENT = "Tarvik";

// Standard alphabet, "=" filling, no line breaks.
std::string encode_base64(std::string_view bytes);

// Absent for no token or an empty one; "Basic {base64 of the whole token}"
// when the token holds a colon anywhere; otherwise "Bearer {token}".
std::optional<std::string> authorization_for_token(const std::optional<std::string>& token);

// The setting trimmed of Unicode white space, or DEFAULT_USER_AGENT when
// that leaves nothing.
std::string user_agent_for_setting(const std::optional<std::string>& setting);

// The texts that must never be printed for this token: the token itself;
// when it holds a colon (and so goes out as Basic), also its Base64 form and
// the part after the first colon (the password). Each of these also as a
// wiki may echo it: percent-encoded (upper- and lower-case hex), and inside
// a JSON string (`"` and `\` escaped, "/" escaped or not, characters above
// ASCII as they are or as \uXXXX in either case of hex, as PHP and others
// write them). Distinct forms only, the token first. Empty for no token or
// an empty one.
std::vector<std::string> secret_forms(const std::optional<std::string>& token);

// Whether the text can be sent as a header value: no control character
// other than horizontal tab (a line feed would inject another header).
bool is_valid_header_value(std::string_view value);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CREDENTIALS_H_
