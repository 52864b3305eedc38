#include "src/http/proxy_settings.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "protocol/text/utf8.h"

namespace vornik {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool is_proxy_scheme(std::string_view scheme) {
  for (std::string_view known :
       {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (scheme == known) return true;
  }
  return false;
}

}  // namespace

bool is_usable_proxy_address(std::string_view address) {
  if (address.empty()) return false;
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return false;
  std::string text(address);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                   CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return false;
  }
  char* scheme = nullptr;
  char* host = nullptr;
  bool usable =
      curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      is_proxy_scheme(scheme) && host[0] != '\0';
  curl_free(scheme);
  curl_free(host);
  return usable;
}

ProxySettings proxy_from_environment(const EnvironmentLookup& lookup) {
  ProxySettings settings;
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY",
                           "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    std::optional<std::string> value = lookup(name);
    if (!value) continue;
    std::string_view address = trim_white_space(*value);
    if (is_usable_proxy_address(address)) {
      settings.proxy = std::string(address);
      break;
    }
  }
  std::optional<std::string> hosts = lookup("NO_PROXY");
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
