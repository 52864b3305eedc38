/*
 * Reduces an address to a scheme, host and port that can be compared with ==. One libcurl handle
 * parses the text, and the parts are then read from it one by one; a refusal at any step gives
 * nothing.
 */
#include "src/http/web_origin.h"

#include <curl/curl.h>

#include <memory>

#include "src/ascii.h"

namespace vornik {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// One part of a parsed address; nothing when the address has no such part.
std::optional<std::string> url_part(CURLU* url, CURLUPart part,
                                    unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  // Copied first, because the text belongs to libcurl until curl_free.
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace

std::optional<WebOrigin> web_origin(std::string_view address) {
  Url url(curl_url());
  if (!url) return std::nullopt;
  std::string text(address);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  if (url_part(url.get(), CURLUPART_USER) ||
      url_part(url.get(), CURLUPART_PASSWORD)) {
    return std::nullopt;
  }
  std::optional<std::string> scheme = url_part(url.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = url_part(url.get(), CURLUPART_HOST);
  std::optional<std::string> port =
      url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  WebOrigin origin{ascii_lower(*scheme), ascii_lower(*host), *port};
  if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
  return origin;
}

}  // namespace vornik
