// The origin of a web address (scheme, host, port), read by libcurl's own URL
// parser: the one that reads the address when it is requested, so a check on
// the origin holds for the request too.
#ifndef VORNIK_SRC_HTTP_WEB_ORIGIN_H_
#define VORNIK_SRC_HTTP_WEB_ORIGIN_H_

#include <optional>
#include <string>
#include <string_view>

namespace vornik {

struct WebOrigin {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case
  std::string port;    // the scheme's default when the address names none

  bool operator==(const WebOrigin&) const = default;
};

// Nothing when libcurl does not read `address` as an http or https address,
// or finds user information in it. Cannot fail otherwise.
std::optional<WebOrigin> web_origin(std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_WEB_ORIGIN_H_
