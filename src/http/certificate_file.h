// The file of `ca_file`: PEM certificates of authorities a run trusts besides
// the built-in roots (a company authority, or a wiki's self-signed
// certificate). Read and checked before the run starts, so that a wrong file
// fails the run at once rather than as a TLS failure at the first request.
//
// vornik reads the blocks itself and hands libcurl only the certificates it
// checked, written out again by vornik: nothing of the file that vornik did
// not check reaches OpenSSL's PEM reader, which would ask the terminal for a
// pass phrase on an encrypted block and add a CRL block to what is trusted.
#ifndef VORNIK_SRC_HTTP_CERTIFICATE_FILE_H_
#define VORNIK_SRC_HTTP_CERTIFICATE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornik {

// A bundle of a few certificates is a few kilobytes; Mozilla's whole root
// set is about 220 KB.
inline constexpr std::size_t MAX_CERTIFICATE_FILE_BYTES = 1048576;

// The certificates of the PEM text `pem`, each block decoded, parsed as a
// certificate by OpenSSL and written out again as PEM by vornik. Text
// outside the blocks (names, comments, `openssl x509 -text` output) is
// passed over. Every block must be a CERTIFICATE or TRUSTED CERTIFICATE
// block (the latter keeps its trust settings) with no header lines, whose
// content is valid Base64 of one certificate and nothing after it; at least
// one block must be there. Fails, without naming the file, naming the
// block or certificate by its number: a block of another label, with header
// lines, without its END line or whose content is not Base64; a certificate
// OpenSSL cannot read (with its reason) or with bytes after its end; no
// certificate at all. Sets the TLS library up first, as every use of it
// must.
Result<std::string> checked_certificates(std::string_view pem);

// checked_certificates of the file at `path` (symbolic links followed) when
// it is a regular file of at most MAX_CERTIFICATE_FILE_BYTES. Fails with
// that check's reason, or with read_regular_file's (the system's failure, a
// file that is not regular, a file over the limit).
Result<std::string> read_certificate_file(const std::string& path);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_CERTIFICATE_FILE_H_
