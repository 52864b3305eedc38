/*
 * Has libcurl parse an address into a URL handle and reads single parts from it. web_path leaves
 * the scheme, host and user checks to web_origin, then parses again for the path.
 */
#include "src/http/address_parts.h"

#include "base/text/ascii.h"
#include "src/http/curl_global.h"
#include "src/http/curl_url.h"

namespace vornik {
namespace {

bool has_user_part(CURLU* url) {
  return url_part(url, CURLUPART_USER) || url_part(url, CURLUPART_PASSWORD);
}

}  // namespace

bool has_user_info(std::string_view address) {
  ensure_curl_initialised();
  // Schemes libcurl does not support are still parsed, so their user part is looked up like that
  // of a web address.
  CurlUrl url = parsed_url(address, CURLU_NON_SUPPORT_SCHEME);
  if (!url) return address.find('@') != std::string_view::npos;
  return has_user_part(url.get()) || url_part(url.get(), CURLUPART_OPTIONS);
}

std::optional<WebOrigin> web_origin(std::string_view address) {
  CurlUrl url = parsed_url(address, 0);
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
  // web_origin has just parsed the same text with the same flags, so the handle is not tested
  // again.
  CurlUrl url = parsed_url(address, 0);
  return url_part(url.get(), CURLUPART_PATH);
}

}  // namespace vornik
