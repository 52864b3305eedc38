#include "src/http/certificate_file.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

#include "protocol/regular_file.h"
#include "src/http/curl_global.h"

namespace vornik {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// One block as PEM_read_bio hands it over; its parts freed with it.
struct PemBlock {
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  ~PemBlock() {
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
  }
};

bool is_certificate_block(std::string_view name) {
  return name == "CERTIFICATE" || name == "X509 CERTIFICATE" || name == "TRUSTED CERTIFICATE";
}

// Whether the DER bytes of a certificate block decode; a trusted
// certificate carries its trust settings after the certificate.
bool decodes(const PemBlock& block) {
  const unsigned char* p = block.data;
  X509* certificate = std::string_view(block.name) == "TRUSTED CERTIFICATE"
                          ? d2i_X509_AUX(nullptr, &p, block.length)
                          : d2i_X509(nullptr, &p, block.length);
  X509_free(certificate);
  return certificate != nullptr;
}

// OpenSSL's reason for the newest error on this thread's queue, which is
// then emptied.
FailureText openssl_reason() {
  unsigned long error = ERR_peek_last_error();
  const char* reason = ERR_reason_error_string(error);
  ERR_clear_error();
  return reason != nullptr ? reason : "unknown error";
}

// "PEM block {number} cannot be read: {OpenSSL's reason}", or "certificate
// {number} …" for a certificate block.
Failure block_failure(bool certificate, int number) {
  return Failure{std::string(certificate ? "certificate" : "PEM block") + " " +
                 std::to_string(number) + " cannot be read: " + openssl_reason()};
}

bool is_end_of_text(unsigned long error) {
  return ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE;
}

}  // namespace

Status check_certificate_text(std::string_view pem) {
  ensure_curl_initialised();
  if (pem.size() > INT_MAX) return Failure{"holds no certificate"};
  ERR_clear_error();
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return block_failure(false, 1);
  int blocks = 0;
  int certificates = 0;
  for (;;) {
    PemBlock block;
    if (PEM_read_bio(bio.get(), &block.name, &block.header, &block.data, &block.length) != 1) {
      // The reader reports the end of the text as a missing start line.
      if (is_end_of_text(ERR_peek_last_error())) {
        ERR_clear_error();
        break;
      }
      return block_failure(false, blocks + 1);
    }
    ++blocks;
    if (!is_certificate_block(block.name)) continue;
    ++certificates;
    if (!decodes(block)) {
      return block_failure(true, certificates);
    }
  }
  if (certificates == 0) return Failure{"holds no certificate"};
  return Status();
}

Result<std::string> read_certificate_file(const std::string& path) {
  Result<std::string> text =
      read_regular_file(path, MAX_CERTIFICATE_FILE_BYTES, "a certificate file");
  if (!text.ok()) return text;
  if (Status checked = check_certificate_text(*text); !checked.ok()) {
    return std::move(checked).failure();
  }
  return text;
}

}  // namespace vornik
