#include "src/http/http_transport.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <memory>

#include "base/os/os_error.h"
#include "base/os/run_stop.h"
#include "base/text/ascii.h"
#include "src/http/credentials.h"
#include "src/http/curl_global.h"
#include "src/http/curl_url.h"

namespace vornik {
namespace {

using Clock = std::chrono::steady_clock;

CURL* handle_of(void* p) { return static_cast<CURL*>(p); }

// libcurl refuses to parse a longer address (its CURL_MAX_INPUT_LENGTH).
constexpr std::size_t LONGEST_PARSED_ADDRESS = 8000000;

// For an address libcurl refuses for its length: the request cannot be
// sent, which is no fault of the answer.
FailureText address_too_long(std::size_t bytes) {
  return "http: the address is too long (" + std::to_string(bytes) + " bytes)";
}

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// The address as libcurl should fetch it, or the reason it cannot be used.
Result<CheckedUrl> checked_url(std::string_view address) {
  CurlUrl url(curl_url());
  if (!url) return Failure{"other: out of memory"};
  std::string text(address);
  CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc == CURLUE_MALFORMED_INPUT && address.size() > LONGEST_PARSED_ADDRESS) {
    return Failure{address_too_long(address.size())};
  }
  if (rc != CURLUE_OK) {
    return Failure{std::string("bad uri: ") + curl_url_strerror(rc)};
  }
  // User information in an address would make libcurl send credentials of
  // its own, also on a redirected request: only the client's Authorization
  // value may go out.
  curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_OPTIONS, nullptr, 0);
  std::optional<std::string> scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (!scheme || !is_web_scheme(*scheme)) return Failure{"bad uri: unsupported scheme"};
  std::optional<std::string> host = url_part(url.get(), CURLUPART_HOST);
  if (!host || host->empty()) return Failure{"bad uri: no host"};
  std::optional<std::string> full = url_part(url.get(), CURLUPART_URL);
  if (!full) return Failure{"bad uri: unusable address"};
  std::optional<std::string> port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  std::string host_port = *host + ":" + port.value_or("");
  return CheckedUrl{std::move(*full), std::move(*host), std::move(host_port)};
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_tls_failure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return true;
    default: return false;
  }
}

// The value of a header line when it is the header `name` (any letter
// case), without the blanks around it and the line's end.
std::optional<std::string> header_value(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !starts_with_ignoring_ascii_case(line, name)) {
    return std::nullopt;
  }
  std::string_view value = line.substr(name.size() + 1);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  return std::string(value);
}

// What one request/answer exchange collects through libcurl's callbacks.
struct Hop {
  std::string body;
  // The answer's Date header: the wiki's clock when it answered.
  std::optional<std::string> date_header;
  // The answer's Retry-After header: when the wiki asks to be asked again.
  std::optional<std::string> retry_after_header;
  // The answer's Location header, for a redirect.
  std::optional<std::string> location_header;
  std::size_t head_bytes = 0;
  bool head_too_big = false;
  bool head_complete = false;
  bool body_too_big = false;
  char error[CURL_ERROR_SIZE] = {};

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    std::size_t n = size * count;
    hop.head_bytes += n;
    bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
    hop.head_complete = blank;
    std::string_view line(data, n);
    // An interim answer (100 Continue) comes before the real one: only the
    // last head's headers count.
    if (line.starts_with("HTTP/")) {
      hop.date_header.reset();
      hop.retry_after_header.reset();
      hop.location_header.reset();
    }
    if (std::optional<std::string> where = header_value(line, "Location")) {
      hop.location_header = where;
    }
    if (std::optional<std::string> date = header_value(line, "Date")) hop.date_header = date;
    if (std::optional<std::string> wait = header_value(line, "Retry-After")) {
      hop.retry_after_header = wait;
    }
    if (hop.head_bytes > MAX_HEAD_BYTES) {
      hop.head_too_big = true;
      // Keep counting to the end of the head so the failure can tell its
      // real size; the blank line ends it.
      if (blank) return 0;
    }
    return n;
  }

  // The limit is counted here rather than left to libcurl, whose own size
  // limit misses bodies sent in chunks.
  // Aborts the transfer when a signal asks the run to end; libcurl calls
  // it at least once a second, also while it connects or waits.
  static int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return stop_signalled() ? 1 : 0;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    std::size_t n = size * count;
    if (n > MAX_BODY_BYTES - hop.body.size()) {
      hop.body_too_big = true;
      return 0;
    }
    hop.body.append(data, n);
    return n;
  }

  // libcurl's words for the failure, without the blank some of them end
  // in (OpenSSL's SSL_ERROR_SYSCALL text does).
  std::string libcurl_text(CURLcode code) const {
    std::string text = error[0] != '\0' ? std::string(error) : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
  }
};

// OpenSSL's verdicts that mean the chain leads to no trusted authority: a
// private or company authority, or a self-signed certificate.
bool is_unknown_authority(long verify_result) {
  switch (verify_result) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return true;
    default: return false;
  }
}

// The handshake met a server that does not speak TLS: OpenSSL reads its
// plain HTTP answer as a record of a wrong version (a server answering 400,
// as nginx and Apache do), or sees the connection closed (PHP's server).
bool is_plain_port(CURLcode code, std::string_view detail) {
  return code == CURLE_SSL_CONNECT_ERROR &&
         (detail.find("SSL_ERROR_SYSCALL") != std::string_view::npos ||
          detail.find("wrong version number") != std::string_view::npos);
}

// A port that answered without TLS is described by the TLS library's words
// alone, in brackets: what it means for the run's address is the reader's
// to say (answered_without_tls).
FailureText describe_tls_failure(CURLcode code, const std::string& detail, long verify_result) {
  if (is_plain_port(code, detail)) return "(" + detail + ")";
  if (code == CURLE_PEER_FAILED_VERIFICATION && is_unknown_authority(verify_result)) {
    return detail +
           " \xE2\x80\x94 the certificate is not from an authority vornik "
           "trusts: if the wiki's certificate comes from a company authority "
           "or is self-signed, set `ca_file` to the PEM file of that "
           "authority or certificate";
  }
  return detail;
}

// What libcurl tells about a failed transfer, besides its code and words.
struct FailureFacts {
  long os_errno = 0;
  long connect_status = 0;
  long verify_result = 0;
  // The proxy that carried the request; null for a direct one.
  const ProxySettings* proxy = nullptr;
  // Where the request was to connect ("host:port"), the time limit of the
  // whole request, and whether an answer head came before it passed.
  std::string_view host_port{};
  std::chrono::milliseconds time_limit{0};
  bool head_arrived = false;
};

// "60 s", or "300 ms" for a limit that is not whole seconds (tests').
std::string shown_limit(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

// The time limit passed: before any answer, or in the middle of one (a
// body that stopped arriving).
FailureText describe_time_limit(std::chrono::milliseconds limit, bool head_arrived) {
  if (head_arrived) return "the answer did not end within " + shown_limit(limit);
  return "no answer within " + shown_limit(limit);
}

// Nothing accepts connections there: the port in `url` is the usual cause.
FailureText describe_refused(std::string_view host_port) {
  return "connection refused: nothing answers at " + std::string(host_port) +
         " \xE2\x80\x94 check the port in `url`, and that the wiki runs";
}

// The transfer failure text for a failed perform, before any word about a
// proxy.
FailureText describe_transfer_failure(CURLcode code, const std::string& detail,
                                      const FailureFacts& facts) {
  if (facts.connect_status >= 300 || code == CURLE_PROXY) {
    return "CONNECT proxy failed: " +
           (facts.connect_status >= 300
                ? "the proxy answered with status " + std::to_string(facts.connect_status)
                : detail);
  }
  if (is_tls_failure(code)) return describe_tls_failure(code, detail, facts.verify_result);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "host not found";
    case CURLE_COULDNT_CONNECT:
      if (facts.os_errno == ECONNREFUSED) return describe_refused(facts.host_port);
      return "connection failed";
    case CURLE_OPERATION_TIMEDOUT: return describe_time_limit(facts.time_limit, facts.head_arrived);
    case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
    case CURLE_URL_MALFORMAT: return "bad uri: " + detail;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING: return "protocol: " + detail;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // Without a system error the answer itself was unreadable (a broken
      // chunk, say) rather than the connection.
      if (facts.os_errno != 0) {
        return "io: " + describe_os_error(static_cast<int>(facts.os_errno));
      }
      return (code == CURLE_RECV_ERROR ? "protocol: " : "io: ") + detail;
    case CURLE_PARTIAL_FILE:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR: return "io: " + detail;
    default: return "other: " + detail;
  }
}

// The transfer failure text, naming the proxy when one carried the request:
// through a proxy, a host that is not found or a connection that fails is
// the proxy's, since the proxy alone reaches the wiki.
FailureText describe_failure(CURLcode code, const std::string& detail, const FailureFacts& facts) {
  if (facts.proxy == nullptr) return describe_transfer_failure(code, detail, facts);
  std::string proxy = shown_proxy(*facts.proxy);
  if (code == CURLE_COULDNT_RESOLVE_PROXY) return "proxy host not found: " + proxy;
  if (code == CURLE_COULDNT_CONNECT) return "connection to the proxy failed: " + proxy;
  return describe_transfer_failure(code, detail, facts) + " (through the proxy " + proxy + ")";
}

bool are_valid_header_values(const RequestHeaders& headers) {
  return is_valid_header_value(headers.user_agent) && is_valid_header_value(headers.accept) &&
         (!headers.authorization || is_valid_header_value(*headers.authorization));
}

std::size_t header_value_bytes(const RequestHeaders& headers) {
  return headers.user_agent.size() + headers.accept.size() +
         (headers.authorization ? headers.authorization->size() : 0);
}

// The header lines of a request, in the order they go out; the caller owns
// the list. Null when memory ran out.
curl_slist* new_header_list(const RequestHeaders& headers, bool with_authorization) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      list = nullptr;
      return false;
    }
    list = longer;
    return true;
  };
  bool built = add("User-Agent: " + headers.user_agent) && add("Accept: " + headers.accept);
  if (built && with_authorization && headers.authorization) {
    add("Authorization: " + *headers.authorization);
  }
  return list;
}

// Runs one transfer of `url` with the hop collecting the answer; the
// handle keeps no pointer into the hop or the header list afterwards.
CURLcode run_transfer(CURL* curl, const std::string& url, curl_slist* headers,
                      std::chrono::milliseconds time_limit, Hop& hop) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, hop.error);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
  return code;
}

// What libcurl tells about a finished transfer, besides its code.
struct TransferInfos {
  long connects = 0;
  long status = 0;
  long os_errno = 0;
  long connect_status = 0;
  long verify_result = 0;
  long request_bytes = 0;
};

TransferInfos read_infos(CURL* curl) {
  TransferInfos infos;
  curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &infos.connects);
  curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &infos.request_bytes);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &infos.status);
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &infos.os_errno);
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &infos.connect_status);
  curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &infos.verify_result);
  return infos;
}

// The transfer failure text for a finished hop, or nothing when it brought
// an answer. The limits counted in the callbacks come first: libcurl reports
// an abort by a callback as a failure of its own.
std::optional<FailureText> classify_failure(const Hop& hop, CURLcode code,
                                            const TransferInfos& infos, std::size_t url_bytes,
                                            std::size_t header_bytes, const ProxySettings* proxy,
                                            std::string_view host_port,
                                            std::chrono::milliseconds time_limit) {
  if (hop.head_too_big) {
    return "response header is too big: " + std::to_string(hop.head_bytes) + " > " +
           std::to_string(MAX_HEAD_BYTES);
  }
  if (hop.body_too_big) {
    return "the response body is larger than request limit: " + std::to_string(MAX_BODY_BYTES);
  }
  if (code == CURLE_OUT_OF_MEMORY && infos.request_bytes == 0) {
    // libcurl builds the request in a buffer of at most 1 MiB and fails this
    // way, before sending anything, when it does not fit. The address is
    // what makes it too long, unless the headers are longer (a user agent
    // of most of a megabyte).
    if (header_bytes > url_bytes) {
      return "http: the request headers are too long (" + std::to_string(header_bytes) + " bytes)";
    }
    return address_too_long(url_bytes);
  }
  if (code == CURLE_OUT_OF_MEMORY && !hop.head_complete) {
    // libcurl refuses a single header line over 100 KiB this way, before the
    // line reaches the count above.
    return "protocol: header line too long";
  }
  if (code != CURLE_OK) {
    return describe_failure(code, hop.libcurl_text(code),
                            FailureFacts{infos.os_errno, infos.connect_status, infos.verify_result,
                                         proxy, host_port, time_limit, hop.head_bytes > 0});
  }
  return std::nullopt;
}

// Whether a failed hop may succeed when asked again: the connection or the
// wiki behind a proxy failed for the moment, not the request or the answer.
// The limits come first, as in classify_failure.
bool may_pass(const Hop& hop, CURLcode code, const TransferInfos& infos) {
  if (hop.head_too_big || hop.body_too_big) return false;
  if (infos.connect_status >= 300) {
    return infos.connect_status >= 502 && infos.connect_status <= 504;
  }
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return true;
    default: return false;
  }
}

TransferFailureCause cause_of(const Hop& hop, CURLcode code) {
  if (hop.head_too_big || hop.body_too_big) return TransferFailureCause::other;
  if (code == CURLE_COULDNT_CONNECT) return TransferFailureCause::refused;
  if (code == CURLE_OPERATION_TIMEDOUT) return TransferFailureCause::time_limit;
  return TransferFailureCause::other;
}

// Whether a failed hop met a port that answered without TLS, as
// classify_failure tells it: not cut short by a limit, not refused by the
// proxy.
bool answered_without_tls(const Hop& hop, CURLcode code, const TransferInfos& infos) {
  return !hop.head_too_big && !hop.body_too_big && infos.connect_status < 300 &&
         is_plain_port(code, hop.libcurl_text(code));
}

// The checked address a redirect answer points to.
Result<CheckedUrl> redirect_target(CURL* curl) {
  char* location = nullptr;
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
  if (location == nullptr) return Failure{"redirect failed"};
  Result<CheckedUrl> target = checked_url(location);
  if (!target.ok()) return Failure{"redirect failed"};
  return target;
}

}  // namespace

void HttpTransport::HeaderListDeleter::operator()(curl_slist* list) const {
  curl_slist_free_all(list);
}

HttpTransport::HttpTransport(std::string_view root_certificates, ProxySettings proxy,
                             const RequestHeaders& headers)
    : proxy_(std::move(proxy)),
      headers_usable_(are_valid_header_values(headers)),
      header_bytes_(header_value_bytes(headers)) {
  ensure_curl_initialised();
  // Values unfit for a header are never built into a request.
  if (headers_usable_) {
    first_hop_headers_.reset(new_header_list(headers, /*with_authorization=*/true));
    later_hop_headers_.reset(new_header_list(headers, /*with_authorization=*/false));
  }
  CURL* curl = curl_easy_init();
  curl_ = curl;
  if (curl == nullptr) return;
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 0L);
  curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 10L);
  // libcurl closes a connection once its idle time in whole seconds exceeds
  // this, so 14 keeps connections for less than 15 seconds of idleness.
  curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, 14L);

  // Trust exactly the given roots: without clearing CAPATH and CAINFO,
  // libcurl would also read the system's certificate directory.
  curl_blob roots{const_cast<char*>(root_certificates.data()), root_certificates.size(),
                  CURL_BLOB_COPY};
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO_BLOB, &roots);
  curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);

  // Set both even when empty: an unset option lets libcurl consult
  // http_proxy and no_proxy itself. Each request sets the proxy again, as
  // the program decides for its host (perform_hop).
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  // Answers come compressed when the wiki can (libcurl decodes them before
  // the body callback, so the body limit counts decoded bytes); "gzip"
  // alone, since "" would also offer encodings not every build decodes.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");

  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Hop::on_header);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Hop::on_body);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Hop::on_progress);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

HttpTransport::~HttpTransport() {
  if (curl_ != nullptr) curl_easy_cleanup(handle_of(curl_));
}

Result<TransportAnswer> HttpTransport::get(std::string_view address,
                                           std::chrono::milliseconds time_limit) {
  Clock::time_point deadline = Clock::now() + time_limit;
  last_failure_may_pass_ = false;
  last_failure_without_tls_ = false;
  last_failure_cause_ = TransferFailureCause::other;
  if (curl_ == nullptr) return Failure{"other: the transfer library failed to start"};
  if (!headers_usable_) return Failure{"http: failed to parse header value"};
  TRY_ASSIGN(CheckedUrl current, checked_url(address));
  std::vector<std::string> locations;
  for (int redirects = 0;; ++redirects) {
    TRY_ASSIGN(HopResult hop, perform_hop(current, redirects == 0, deadline, time_limit));
    if (!hop.redirect_to) {
      if (redirects > 0) hop.answer.redirected_to = std::move(current.url);
      hop.answer.locations = std::move(locations);
      return std::move(hop.answer);
    }
    locations.push_back(std::move(hop.location));
    if (redirects == MAX_REDIRECTS) return Failure{"too many redirects"};
    current = std::move(*hop.redirect_to);
  }
}

Result<HttpTransport::HopResult> HttpTransport::perform_hop(const CheckedUrl& target,
                                                            bool first_hop,
                                                            Clock::time_point deadline,
                                                            std::chrono::milliseconds time_limit) {
  CURL* curl = handle_of(curl_);
  const std::string& url = target.url;
  auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  // libcurl reads a time limit of 0 as none at all. Only redirects came
  // before: the answer asked for has not come.
  if (remaining.count() <= 0) {
    last_failure_may_pass_ = true;
    last_failure_cause_ = TransferFailureCause::time_limit;
    return Failure{describe_time_limit(time_limit, false)};
  }
  // Authorization goes out on the first request only; no Cookie is ever sent
  // since the cookie engine stays off.
  curl_slist* headers = first_hop ? first_hop_headers_.get() : later_hop_headers_.get();
  if (headers == nullptr) return Failure{"other: out of memory"};

  bool through_proxy = goes_through_proxy(proxy_, target.host);
  curl_easy_setopt(curl, CURLOPT_PROXY, through_proxy ? proxy_.proxy.c_str() : "");

  Hop hop;
  CURLcode code = run_transfer(curl, url, headers, remaining, hop);
  TransferInfos infos = read_infos(curl);
  connections_opened_ += infos.connects;
  if (hop.head_bytes > 0) has_answered_ = true;
  if (std::optional<std::string> failure =
          classify_failure(hop, code, infos, url.size(), header_bytes_,
                           through_proxy ? &proxy_ : nullptr, target.host_port, time_limit)) {
    last_failure_may_pass_ = may_pass(hop, code, infos);
    last_failure_without_tls_ = answered_without_tls(hop, code, infos);
    last_failure_cause_ = cause_of(hop, code);
    return Failure{std::move(*failure)};
  }
  HopResult result{
      TransportAnswer{static_cast<int>(infos.status), std::move(hop.body), std::nullopt,
                      std::move(hop.date_header), std::move(hop.retry_after_header)},
      std::nullopt};
  if (is_redirect_status(infos.status)) {
    TRY_ASSIGN(CheckedUrl next, redirect_target(curl));
    result.redirect_to = std::move(next);
    result.location = hop.location_header.value_or("");
  }
  return result;
}

}  // namespace vornik
