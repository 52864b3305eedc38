// libcurl's address parser, held safely: the handle is freed with its owner,
// and each part is copied out with libcurl's copy freed. The parser is the
// one that reads an address again when it is requested, so what is read
// here is what a request would use.
#ifndef VORNIK_SRC_HTTP_CURL_URL_H_
#define VORNIK_SRC_HTTP_CURL_URL_H_

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vornik {

struct CurlUrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// `address` as libcurl reads it with `flags` (CURLU_*); null when libcurl
// does not read it, or has no memory for it.
CurlUrl parsed_url(std::string_view address, unsigned int flags);

// One part of a parsed address, read with `flags`; nothing when the address
// has no such part. `url` is borrowed for the call only.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned int flags = 0);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CURL_URL_H_
