// Whether an address carries a user name or password, judged by libcurl's
// own address parser: the one that would send the request.
#ifndef VORNIK_SRC_HTTP_USER_INFO_H_
#define VORNIK_SRC_HTTP_USER_INFO_H_

#include <string_view>

namespace vornik {

// True when libcurl finds a user, password or login options in the address,
// whatever its slashes or the case of its scheme ("http:///u:p@host/",
// "HTTP://u@host"). An address libcurl cannot parse counts as carrying one
// when it holds an "@" anywhere: a text that might hide a credential is never
// judged, or quoted, further. Cannot fail.
bool has_user_info(std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_USER_INFO_H_
