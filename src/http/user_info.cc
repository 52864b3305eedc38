/*
 * Lets a libcurl URL handle split the address, then asks it for each login part; without a handle
 * or a successful parse, an "@" anywhere decides.
 */
#include "src/http/user_info.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "src/http/curl_global.h"

namespace vornik {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool has_part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  CURLUcode rc = curl_url_get(url, part, &value, 0);
  bool present = rc == CURLUE_OK && value != nullptr;
  // Still null when the part is absent; curl_free accepts that.
  curl_free(value);
  return present;
}

}  // namespace

bool has_user_info(std::string_view address) {
  bool holds_at = address.find('@') != std::string_view::npos;
  ensure_curl_initialised();
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return holds_at;
  std::string text(address);
  // The flag admits schemes this libcurl cannot fetch, so their addresses are judged by parts too.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                   CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return holds_at;
  }
  return has_part(url.get(), CURLUPART_USER) ||
         has_part(url.get(), CURLUPART_PASSWORD) ||
         has_part(url.get(), CURLUPART_OPTIONS);
}

}  // namespace vornik
