#include "src/http/certificate_file.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/os/regular_file.h"
#include "base/text/printable.h"
#include "src/http/credentials.h"
#include "src/http/curl_global.h"

namespace vornik {
namespace {

constexpr std::string_view PEM_BEGIN = "-----BEGIN ";
constexpr std::string_view PEM_END = "-----END ";
constexpr std::string_view DASHES = "-----";
// PEM lines of Base64 are 64 characters long (RFC 7468).
constexpr std::size_t PEM_LINE_CHARS = 64;

// One block as it stands in the text: its label and the lines between its
// BEGIN and END lines.
struct PemBlock {
  std::string label;
  std::vector<std::string_view> lines;
  bool ended = false;
};

// The line without the white space at its end (a "\r" of a line break
// written "\r\n" among it).
std::string_view without_trailing_blanks(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

// The label of a "-----BEGIN {label}-----" or "-----END {label}-----" line.
std::optional<std::string_view> label_of(std::string_view line, std::string_view start) {
  if (!line.starts_with(start) || !line.ends_with(DASHES) ||
      line.size() < start.size() + DASHES.size()) {
    return std::nullopt;
  }
  return line.substr(start.size(), line.size() - start.size() - DASHES.size());
}

// Every block of the text, in order; a block whose END line never comes
// (or comes with another label) is the last, not ended.
std::vector<PemBlock> pem_blocks(std::string_view text) {
  std::vector<PemBlock> blocks;
  PemBlock* open = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = without_trailing_blanks(text.substr(start, end - start));
    start = end + 1;
    if (open == nullptr) {
      if (std::optional<std::string_view> label = label_of(line, PEM_BEGIN)) {
        blocks.push_back(PemBlock{std::string(*label), {}, false});
        open = &blocks.back();
      }
    } else if (line.starts_with(PEM_END) || line.starts_with(PEM_BEGIN)) {
      if (label_of(line, PEM_END) != open->label) return blocks;
      open->ended = true;
      open = nullptr;
    } else {
      open->lines.push_back(line);
    }
  }
  return blocks;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The bytes of standard Base64 with its "=" filling, strictly: nothing else,
// a length that is a multiple of four, the filling only at the end, and no
// bits set that the filling leaves over.
std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t filling = 0;
  while (filling < 2 && filling < text.size() && text[text.size() - 1 - filling] == '=') {
    ++filling;
  }
  std::string bytes;
  unsigned bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < text.size() - filling; ++i) {
    int value = base64_value(text[i]);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return bytes;
}

// OpenSSL's reason for the newest error on this thread's queue, which is
// then emptied.
FailureText openssl_reason() {
  unsigned long error = ERR_peek_last_error();
  const char* reason = ERR_reason_error_string(error);
  ERR_clear_error();
  return reason != nullptr ? reason : "unknown error";
}

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

// The block as vornik writes it: its label, and the DER of the certificate
// OpenSSL parsed in Base64 lines of 64 characters.
std::string pem_text(std::string_view label, std::string_view der) {
  std::string base64 = encode_base64(der);
  std::string text = std::string(PEM_BEGIN) + std::string(label) + std::string(DASHES) + "\n";
  for (std::size_t at = 0; at < base64.size(); at += PEM_LINE_CHARS) {
    text += base64.substr(at, PEM_LINE_CHARS) + "\n";
  }
  text += std::string(PEM_END) + std::string(label) + std::string(DASHES) + "\n";
  return text;
}

// The certificate of block `number`, parsed and written out again; a
// trusted certificate keeps the trust settings that follow it.
Result<std::string> certificate_of(const std::string& label, const std::string& der, int number) {
  bool trusted = label == "TRUSTED CERTIFICATE";
  const unsigned char* start = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* p = start;
  long length = static_cast<long>(der.size());
  ERR_clear_error();
  std::unique_ptr<X509, X509Free> certificate(trusted ? d2i_X509_AUX(nullptr, &p, length)
                                                      : d2i_X509(nullptr, &p, length));
  if (!certificate) {
    return Failure{"certificate " + std::to_string(number) +
                   " cannot be read: " + openssl_reason()};
  }
  if (p != start + der.size()) {
    return Failure{"certificate " + std::to_string(number) + " has bytes after its end"};
  }
  unsigned char* written = nullptr;
  int written_length =
      trusted ? i2d_X509_AUX(certificate.get(), &written) : i2d_X509(certificate.get(), &written);
  if (written_length <= 0) {
    return Failure{"certificate " + std::to_string(number) +
                   " cannot be read: " + openssl_reason()};
  }
  std::string again(reinterpret_cast<const char*>(written),
                    static_cast<std::size_t>(written_length));
  OPENSSL_free(written);
  return pem_text(label, again);
}

Result<std::string> checked_block(const PemBlock& block, int number) {
  std::string block_name = "PEM block " + std::to_string(number);
  if (block.label != "CERTIFICATE" && block.label != "TRUSTED CERTIFICATE") {
    return Failure{block_name + " is " + quote_for_print(block.label) +
                   ", and `ca_file` holds only CERTIFICATE and TRUSTED CERTIFICATE blocks"};
  }
  if (!block.ended) return Failure{block_name + " has no END line"};
  std::string base64;
  for (std::string_view line : block.lines) {
    if (line.find(':') != std::string_view::npos) {
      return Failure{block_name +
                     " has header lines (such as Proc-Type or DEK-Info, which an encrypted "
                     "block carries); a certificate has none"};
    }
    base64 += line;
  }
  std::optional<std::string> der = decode_base64(base64);
  if (!der || der->empty()) return Failure{block_name + " is not valid Base64"};
  return certificate_of(block.label, *der, number);
}

}  // namespace

Result<std::string> checked_certificates(std::string_view pem) {
  ensure_curl_initialised();
  std::string certificates;
  int number = 0;
  for (const PemBlock& block : pem_blocks(pem)) {
    TRY_ASSIGN(std::string certificate, checked_block(block, ++number));
    certificates += certificate;
  }
  if (certificates.empty()) return Failure{"holds no certificate"};
  return certificates;
}

Result<std::string> read_certificate_file(const std::string& path) {
  TRY_ASSIGN(std::string text,
             read_regular_file(path, MAX_CERTIFICATE_FILE_BYTES, "a certificate file"));
  return checked_certificates(text);
}

}  // namespace vornik
