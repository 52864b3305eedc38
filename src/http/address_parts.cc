#include "src/http/address_parts.h"

#include <curl/curl.h>

#include <memory>

#include "protocol/text/ascii.h"
#include "src/http/curl_global.h"

namespace vornik {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// The address as libcurl reads it, or null when it does not.
Url parsed(std::string_view address, unsigned int flags) {
  Url url(curl_url());
  if (!url) return url;
  std::string text(address);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) {
    url.reset();
  }
  return url;
}

// One part of a parsed address; nothing when the address has no such part.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) {
    return std::nullopt;
  }
  std::string value(text);
  curl_free(text);
  return value;
}

bool has_user_part(CURLU* url) {
  return url_part(url, CURLUPART_USER) || url_part(url, CURLUPART_PASSWORD);
}

}  // namespace

bool has_user_info(std::string_view address) {
  ensure_curl_initialised();
  Url url = parsed(address, CURLU_NON_SUPPORT_SCHEME);
  if (!url) return address.find('@') != std::string_view::npos;
  return has_user_part(url.get()) || url_part(url.get(), CURLUPART_OPTIONS);
}

std::optional<WebOrigin> web_origin(std::string_view address) {
  Url url = parsed(address, 0);
  if (!url || has_user_part(url.get())) return std::nullopt;
  std::optional<std::string> scheme = url_part(url.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = url_part(url.get(), CURLUPART_HOST);
  std::optional<std::string> port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  WebOrigin origin{ascii_lower(*scheme), ascii_lower(*host), *port};
  if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
  return origin;
}

std::optional<std::string> web_path(std::string_view address) {
  if (!web_origin(address)) return std::nullopt;
  Url url = parsed(address, 0);
  return url_part(url.get(), CURLUPART_PATH);
}

}  // namespace vornik
