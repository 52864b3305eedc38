// The file of `ca_file`: PEM certificates of authorities a run trusts besides
// the built-in roots (a company authority, or a wiki's self-signed
// certificate). Read and checked before the run starts, so that a wrong file
// fails the run at once rather than as a TLS failure at the first request.
#ifndef VORNIK_SRC_HTTP_CERTIFICATE_FILE_H_
#define VORNIK_SRC_HTTP_CERTIFICATE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/result.h"

namespace vornik {

// A bundle of a few certificates is a few kilobytes; Mozilla's whole root
// set is about 220 KB.
inline constexpr std::size_t MAX_CERTIFICATE_FILE_BYTES = 1048576;

// Whether OpenSSL's PEM reader reads every PEM block of `pem` and at least
// one of them is a certificate that decodes. Text outside the blocks (names,
// comments, `openssl x509 -text` output) is passed over, as OpenSSL does.
// Fails, without naming the file, with "PEM block {N} cannot be read:
// {OpenSSL's reason}", "certificate {N} cannot be read: {reason}" or "holds
// no certificate". Sets the TLS library up first, as every use of it must.
Status check_certificate_text(std::string_view pem);

// The text of the file at `path` (symbolic links followed) when it is a
// regular file of at most MAX_CERTIFICATE_FILE_BYTES that passes
// check_certificate_text. Fails with that check's reason, or with
// read_regular_file's (the system's text, "is not a regular file", "is
// larger than the limit for a certificate file, 1048576 bytes").
Result<std::string> read_certificate_file(const std::string& path);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CERTIFICATE_FILE_H_
