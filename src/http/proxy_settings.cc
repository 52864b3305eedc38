/*
 * Picks the proxy from environment variables and decides for each host whether a request uses it.
 * Proxy addresses go through one parsing helper, so the check for usability, the login and the
 * text shown in failures all read an address the same way. The exemption list is split into
 * entries on every call, and each entry is compared either bit by bit, when the host is an
 * address, or as a domain suffix, when it is a name. No state is kept between calls.
 */
#include "src/http/proxy_settings.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <vector>

#include "base/text/ascii.h"
#include "base/text/utf8.h"
#include "src/http/curl_url.h"

namespace vornik {
namespace {

bool is_proxy_scheme(std::string_view scheme) {
  for (std::string_view known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (scheme == known) return true;
  }
  return false;
}

// The proxy address read by libcurl's parser; null when it cannot be read.
// Without a scheme it is an HTTP proxy, as libcurl takes it (the parser's
// own default scheme would be https).
CurlUrl parsed_proxy(std::string_view address) {
  std::string text(address);
  if (address.find("://") == std::string_view::npos) text = "http://" + text;
  // The flag lets the parser accept schemes libcurl has no transfer protocol for, such as socks5;
  // is_proxy_scheme then narrows them down to the proxy kinds.
  return parsed_url(text, CURLU_NON_SUPPORT_SCHEME);
}

// One part of a parsed proxy address, "" when it has none.
std::string proxy_part(CURLU* url, CURLUPart part) { return url_part(url, part).value_or(""); }

// The entries are views into the list, so the list must outlive them.
std::vector<std::string_view> no_proxy_entries(std::string_view list) {
  std::vector<std::string_view> entries;
  std::size_t i = 0;
  while (i < list.size()) {
    std::size_t end = list.find_first_of(", \t", i);
    if (end == std::string_view::npos) end = list.size();
    // Neighbouring separators give an empty piece, which is skipped: "a, b" yields "a" and "b".
    if (end > i) entries.push_back(list.substr(i, end - i));
    i = end + 1;
  }
  return entries;
}

// An IPv4 or IPv6 address in network order; family 0 for a name.
struct Address {
  int family = 0;
  // Large enough for IPv6; an IPv4 address fills the first 4 bytes and leaves the others zero.
  unsigned char bytes[16] = {};
};

Address address_of(std::string_view text) {
  Address address;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  // inet_pton needs a terminating null, which a string_view does not promise.
  std::string copy(text);
  if (::inet_pton(AF_INET, copy.c_str(), address.bytes) == 1) {
    address.family = AF_INET;
  } else if (::inet_pton(AF_INET6, copy.c_str(), address.bytes) == 1) {
    address.family = AF_INET6;
  }
  return address;
}

// Whether the entry "address" or "address/bits" covers `host`.
bool range_matches(const Address& host, std::string_view entry) {
  std::size_t slash = entry.find('/');
  Address range = address_of(entry.substr(0, slash));
  // A name as entry has family 0 and so never covers an address; nor does an IPv4 range cover an
  // IPv6 host.
  if (range.family != host.family) return false;
  int width = host.family == AF_INET ? 32 : 128;
  int bits = width;
  if (slash != std::string_view::npos) {
    std::string_view digits = entry.substr(slash + 1);
    if (digits.size() > 3) return false;
    std::optional<std::uint64_t> count = decimal_number(digits, static_cast<std::uint64_t>(width));
    if (!count) return false;
    bits = static_cast<int>(*count);
  }
  for (int i = 0; i < bits; ++i) {
    int mask = 0x80 >> (i % 8);
    if ((host.bytes[i / 8] & mask) != (range.bytes[i / 8] & mask)) return false;
  }
  return true;
}

bool name_matches(std::string_view host, std::string_view entry) {
  while (!entry.empty() && entry.back() == '.') entry.remove_suffix(1);
  while (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
  // An entry made only of dots is empty by now and matches nothing. The size check also keeps the
  // subtraction below from wrapping around.
  if (entry.empty() || entry.size() > host.size()) return false;
  std::string_view tail = host.substr(host.size() - entry.size());
  if (!equals_ignoring_ascii_case(tail, entry)) return false;
  // The suffix must begin at a label: for "example.com" the character before it is "." in
  // "wiki.example.com" but "d" in "badexample.com".
  return tail.size() == host.size() || host[host.size() - entry.size() - 1] == '.';
}

}  // namespace

bool is_exempt_from_proxy(std::string_view host, std::string_view no_proxy) {
  if (host.empty()) return false;
  Address address = address_of(host);
  // A fully qualified name may end in a dot, which the entries have lost by the time they are
  // compared.
  if (address.family == 0 && host.back() == '.') host.remove_suffix(1);
  for (std::string_view entry : no_proxy_entries(no_proxy)) {
    if (entry == "*") return true;
    // An address is never compared as a name, so an entry "0.0.1" does not cover 127.0.0.1.
    bool match = address.family != 0 ? range_matches(address, entry) : name_matches(host, entry);
    if (match) return true;
  }
  return false;
}

bool goes_through_proxy(const ProxySettings& settings, std::string_view host) {
  return !settings.proxy.empty() && !is_exempt_from_proxy(host, settings.no_proxy);
}

std::string shown_proxy(const ProxySettings& settings) {
  // Stays as it is when the address cannot be parsed, since the raw text might contain a password.
  std::string shown = "the proxy";
  if (auto url = parsed_proxy(settings.proxy)) {
    shown = proxy_part(url.get(), CURLUPART_SCHEME) + "://" + proxy_part(url.get(), CURLUPART_HOST);
    std::string port = proxy_part(url.get(), CURLUPART_PORT);
    if (!port.empty()) shown += ":" + port;
  }
  if (!settings.variable.empty()) shown += " (from " + settings.variable + ")";
  return shown;
}

std::optional<ProxyLogin> proxy_login(const ProxySettings& settings) {
  if (settings.proxy.empty()) return std::nullopt;
  CurlUrl url = parsed_proxy(settings.proxy);
  if (!url) return std::nullopt;
  ProxyLogin login;
  login.user_as_written = proxy_part(url.get(), CURLUPART_USER);
  login.password_as_written = proxy_part(url.get(), CURLUPART_PASSWORD);
  // Either part alone is enough to count as a login.
  if (login.user_as_written.empty() && login.password_as_written.empty()) return std::nullopt;
  // Decoding turns "p%40ss" into "p@ss"; the written forms are kept beside it.
  login.user = url_part(url.get(), CURLUPART_USER, CURLU_URLDECODE).value_or("");
  login.password = url_part(url.get(), CURLUPART_PASSWORD, CURLU_URLDECODE).value_or("");
  return login;
}

bool is_usable_proxy_address(std::string_view address) {
  if (address.empty()) return false;
  CurlUrl url = parsed_proxy(address);
  if (!url) return false;
  return is_proxy_scheme(proxy_part(url.get(), CURLUPART_SCHEME)) &&
         !proxy_part(url.get(), CURLUPART_HOST).empty();
}

ProxySettings proxy_from_environment(const EnvironmentLookup& lookup) {
  ProxySettings settings;
  for (const char* name :
       {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    std::optional<std::string> value = lookup(name);
    // An unset or unusable variable does not end the search; the next name is tried.
    if (!value) continue;
    std::string_view address = trim_white_space(*value);
    if (is_usable_proxy_address(address)) {
      settings.proxy = std::string(address);
      settings.variable = name;
      break;
    }
  }
  std::optional<std::string> hosts = lookup("NO_PROXY");
  // NO_PROXY wins even when it is set to an empty text, which then exempts no host.
  if (!hosts) hosts = lookup("no_proxy");
  if (hosts) settings.no_proxy = *hosts;
  return settings;
}

ProxySettings proxy_from_environment() {
  return proxy_from_environment([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace vornik
