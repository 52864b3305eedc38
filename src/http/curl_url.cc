#include "src/http/curl_url.h"

namespace vornik {

CurlUrl parsed_url(std::string_view address, unsigned int flags) {
  CurlUrl url(curl_url());
  if (!url) return url;
  std::string text(address);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) {
    url.reset();
  }
  return url;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned int flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) {
    return std::nullopt;
  }
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace vornik
