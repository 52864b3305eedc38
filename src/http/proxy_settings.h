// The proxy of a run, chosen from the environment once, in the program's
// set-up, and handed to the client as part of its configuration. Whether a
// request goes through it is decided here, per request, and libcurl is told
// explicitly (an empty proxy meaning none): it never reads a proxy variable
// on its own, and a failure can say whether a proxy carried the request.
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
  // Comma-separated hosts reached directly ("" for none); see
  // is_exempt_from_proxy.
  std::string no_proxy;
  // The environment variable the proxy was taken from, to name it in
  // failure texts; "" when it was set otherwise.
  std::string variable;
};

// Looks up one environment variable; nullopt when it is not set. `name` is
// borrowed for the call only.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The first of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy, HTTP_PROXY,
// http_proxy that is set and holds a usable proxy address; the hosts of
// NO_PROXY, or of no_proxy when NO_PROXY is not set.
ProxySettings proxy_from_environment(const EnvironmentLookup& lookup);
// The same, from the process environment. Cannot fail; an unusable value
// counts as unset.
ProxySettings proxy_from_environment();

// Whether `no_proxy` lists `host` (as libcurl's address parser gives it: an
// IPv6 address in brackets). Entries are separated by commas or blanks and
// compared without letter case; "*" matches every host; a name matches
// itself and its subdomains ("example.com" matches "wiki.example.com", not
// "badexample.com"), leading and trailing dots ignored; an address matches
// an equal address, and "10.0.0.0/8" or "fd00::/8" the addresses of that
// range. An entry with a port matches nothing.
bool is_exempt_from_proxy(std::string_view host, std::string_view no_proxy);

// Whether a request to `host` goes through the proxy: one is set, and
// NO_PROXY does not list the host.
bool goes_through_proxy(const ProxySettings& settings, std::string_view host);

// The proxy as failure texts name it, without any user name or password it
// carries: its scheme, host and port, then, in brackets, the variable it
// came from.
std::string shown_proxy(const ProxySettings& settings);

// The user name and password of a proxy address, each as written and as
// libcurl sends them in Proxy-Authorization (percent-decoded).
struct ProxyLogin {
  std::string user;
  std::string password;
  std::string user_as_written;
  std::string password_as_written;
};

// The login the proxy address carries; nothing when it carries none, or
// when there is no proxy.
std::optional<ProxyLogin> proxy_login(const ProxySettings& settings);

// Whether the text names a proxy libcurl can use: an address with a host,
// with no scheme (meaning an HTTP proxy) or one of http, https, socks4,
// socks4a, socks5, socks5h.
bool is_usable_proxy_address(std::string_view address);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_PROXY_SETTINGS_H_
