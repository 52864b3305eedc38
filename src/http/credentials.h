// How a client presents itself: the Authorization value chosen from the
// token and the User-Agent chosen from the setting. Pure functions; they
// cannot fail (a value unfit for a header is caught when the transport is
// built, and every request then fails before anything is sent).
#ifndef VORNIK_SRC_HTTP_CREDENTIALS_H_
#define VORNIK_SRC_HTTP_CREDENTIALS_H_

#include <optional>
#include <string>
#include <string_view>

namespace vornik {

// The User-Agent when the setting leaves none.
inline constexpr std::string_view DEFAULT_USER_AGENT = "Tarvik";

// Standard alphabet, "=" filling, no line breaks.
std::string encode_base64(std::string_view bytes);

// Absent for no token or an empty one; "Basic {base64 of the whole token}"
// when the token holds a colon anywhere; otherwise "Bearer {token}".
std::optional<std::string> authorization_for_token(
    const std::optional<std::string>& token);

// The setting trimmed of Unicode white space, or DEFAULT_USER_AGENT when
// that leaves nothing.
std::string user_agent_for_setting(const std::optional<std::string>& setting);

// Whether the text can be sent as a header value: no control character
// other than horizontal tab (a line feed would inject another header).
bool is_valid_header_value(std::string_view value);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CREDENTIALS_H_
