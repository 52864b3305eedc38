// How a client presents itself: the Authorization value chosen from the
// token and the User-Agent chosen from the setting; and the forms of the
// token that no printed text may show (base/text/redaction.h replaces
// them). Pure functions; they cannot fail (a value unfit for a header is
// caught when the transport is built, and every request then fails before
// anything is sent).
#ifndef VORNIK_SRC_HTTP_CREDENTIALS_H_
#define VORNIK_SRC_HTTP_CREDENTIALS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/http/proxy_settings.h"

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

// The texts that must never be printed in a run with this token and proxy,
// as they are and as they stand inside a text's Base64: the token; when it
// holds a colon (and so goes out as Basic), also the part after the first
// colon (the password); the proxy's user name and password, as written in
// its address and decoded, and "user:password" (its Proxy-Authorization).
// Then each of these in Base64: padded or not, in the standard or the
// URL-safe alphabet, and the groups that encode only its bytes wherever it
// stands in a longer text's Base64 (so that the Base64 of "Basic " and the
// token, or of the token and a line feed, is found as well). How a wiki or
// a proxy may write any of them (percent-encoded, with HTML references,
// inside a JSON string, escaped for print) redaction finds by decoding the
// text (base/text/redaction.h). Distinct forms only, the token first.
// Empty for no token (or an empty one) and a proxy without a login.
std::vector<std::string> secret_forms(const std::optional<std::string>& token,
                                      const ProxySettings& proxy = {});

// Whether the text can be sent as a header value: no control character
// other than horizontal tab (a line feed would inject another header).
bool is_valid_header_value(std::string_view value);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CREDENTIALS_H_
