// The proxy of a run, chosen from the environment once, in the program's
// set-up, and handed to the client as part of its configuration. libcurl is
// then told explicitly (an empty proxy meaning none), so it never reads a
// proxy variable on its own.
#ifndef VORNIK_SRC_HTTP_PROXY_SETTINGS_H_
#define VORNIK_SRC_HTTP_PROXY_SETTINGS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vornik {

struct ProxySettings {
  // The proxy address for every request, or "" for direct connections.
  std::string proxy;
  // Comma-separated hosts reached directly ("" for none): names match
  // themselves and their subdomains, "*" matches every host, and address
  // ranges like 10.0.0.0/8 are understood.
  std::string no_proxy;
};

// Looks up one environment variable; nullopt when it is not set. `name` is
// borrowed for the call only.
using EnvironmentLookup =
    std::function<std::optional<std::string>(const char* name)>;

// The first of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy, HTTP_PROXY,
// http_proxy that is set and holds a usable proxy address; the hosts of
// NO_PROXY, or of no_proxy when NO_PROXY is not set.
ProxySettings proxy_from_environment(const EnvironmentLookup& lookup);
// The same, from the process environment. Cannot fail; an unusable value
// counts as unset.
ProxySettings proxy_from_environment();

// Whether the text names a proxy libcurl can use: an address with a host,
// with no scheme (meaning an HTTP proxy) or one of http, https, socks4,
// socks4a, socks5, socks5h.
bool is_usable_proxy_address(std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_PROXY_SETTINGS_H_
