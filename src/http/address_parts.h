// What libcurl's own address parser reads in an address: the parser that
// reads it again when it is requested, so a check made here holds for the
// request too. Nothing here fails; every function answers for any text.
#ifndef VORNIK_SRC_HTTP_ADDRESS_PARTS_H_
#define VORNIK_SRC_HTTP_ADDRESS_PARTS_H_

#include <optional>
#include <string>
#include <string_view>

namespace vornik {

// True when libcurl finds a user, password or login options in the address,
// whatever its slashes or the case of its scheme ("http:///u:p@host/",
// "HTTP://u@host"). An address libcurl cannot parse counts as carrying one
// when it holds an "@" anywhere: a text that might hide a credential is never
// judged, or quoted, further.
bool has_user_info(std::string_view address);

// The origin of a web address: scheme, host and port.
struct WebOrigin {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case
  std::string port;    // the scheme's default when the address names none

  bool operator==(const WebOrigin&) const = default;
};

// Nothing when libcurl does not read `address` as an http or https address,
// or finds user information in it.
std::optional<WebOrigin> web_origin(std::string_view address);

// The path libcurl requests for an http or https address, its dot segments
// ("." and "..") resolved; nothing when libcurl does not read the address
// as one. Percent-encoded bytes stay encoded.
std::optional<std::string> web_path(std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_ADDRESS_PARTS_H_
