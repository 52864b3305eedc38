/*
 * Tests the certificate check against texts built from freshly made certificates, then the file
 * reading in front of it. The fixture makes the certificates in a temporary directory for each
 * test; body_of and block take their PEM apart and wrap it again under other labels or with
 * damaged content. Accepted input is compared with the exact text written out again, refused input
 * with the failure message.
 */
#include "src/http/certificate_file.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/http/credentials.h"
#include "tests/support/tls_test_server.h"

namespace vornik {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The DER bytes of Base64 lines, through OpenSSL's own decoder.
std::string decoded_der(const std::string& base64_lines) {
  std::string joined;
  for (char c : base64_lines) {
    if (c != '\n') joined += c;
  }
  // Four characters decode to at most three bytes, so a buffer of the Base64's own length is large
  // enough.
  std::string der(joined.size(), '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                               reinterpret_cast<const unsigned char*>(joined.data()),
                               static_cast<int>(joined.size()));
  // EVP_DecodeBlock counts the bytes that "=" stands for as zero bytes of output, so they are
  // taken off here. For "aGVsbG8=" it returns 6; the last other character is at 6, filling is 8 -
  // 6 - 1 = 1, and 5 bytes remain.
  std::size_t filling = joined.size() - joined.find_last_not_of('=') - 1;
  der.resize(static_cast<std::size_t>(length) - filling);
  return der;
}

class CertificateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vornik-ca-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Set before the certificates are made, so that TearDown removes the directory even when the
    // test is skipped below.
    dir_ = pattern;
    std::string why;
    certificates_ = test::make_test_certificates(dir_, &why);
    // A machine that cannot make the certificates skips the tests with the reason instead of
    // failing them.
    if (!certificates_) GTEST_SKIP() << "no test certificates: " << why;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
  std::optional<test::TestCertificates> certificates_;
};

// The Base64 between a PEM text's first BEGIN and END lines.
std::string body_of(const std::string& pem) {
  // The body keeps its line feeds, the last one included, which block relies on to put the END
  // marker on a line of its own.
  std::string body = pem.substr(pem.find('\n') + 1);
  return body.substr(0, body.find("-----END"));
}

std::string block(const std::string& label, const std::string& body) {
  return "-----BEGIN " + label + "-----\n" + body + "-----END " + label + "-----\n";
}

// Only certificate blocks without headers, each one valid Base64 of a
// certificate; what stands between blocks is passed over, as in bundles with
// names or dumps. What comes back is what vornik wrote out again.
TEST_F(CertificateFileTest, TakesOnlyCertificatesItCouldRead) {
  const std::string ca = certificates_->ca_pem;
  const std::string self_signed = read_text(certificates_->self_signed_certificate);
  const std::string key = read_text(certificates_->self_signed_key);
  const std::string body = body_of(ca);
  // The whole Base64 as one line ending in "\r\n": accepting it shows that the "\r" is stripped
  // and that the length of input lines does not matter.
  const std::string one_line = [&] {
    std::string joined;
    for (char c : body) {
      if (c != '\n') joined += c;
    }
    return joined + "\r\n";
  }();
  // A colon in any line of a block is enough for refusal, and that test comes before the Base64 is
  // decoded.
  const std::string headers = "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,0011223344556677\n\n";
  const std::string only = "`ca_file` holds only CERTIFICATE and TRUSTED CERTIFICATE blocks";
  const std::string has_headers =
      " has header lines (such as Proc-Type or DEK-Info, which an encrypted block carries); a "
      "certificate has none";
  struct Case {
    const char* name;
    std::string text;
    std::string failure;  // "" when accepted; else how the failure begins
  };
  // Each refused case stops at a different step. The label is checked first, so the CRL block
  // needs no real CRL inside. A wrong END label leaves the block unended, as a missing one does.
  // "aGVsbG8" has 7 characters, not a multiple of four; "aGVs=G8=" has 8, but its inner "=" is no
  // Base64 digit; an empty block decodes to no bytes and is refused for that. "aGVsbG8gd29ybGQ="
  // decodes properly to "hello world" and fails only in OpenSSL's parser.
  const Case cases[] = {
      {"an authority", ca, ""},
      {"two, with names around them",
       "# Company CA\n" + ca + "\nSelf\n" + self_signed + "trailing words\n", ""},
      {"no line feed at the end", ca.substr(0, ca.size() - 1), ""},
      {"Base64 on one line, CRLF", block("CERTIFICATE", one_line), ""},
      {"a trusted certificate", block("TRUSTED CERTIFICATE", body), ""},
      {"empty", "", "holds no certificate"},
      {"words only", "this is not a certificate\n", "holds no certificate"},
      {"bytes of DER", std::string("\x30\x82\x01\x0a\x02\x82", 6), "holds no certificate"},
      {"a certificate and its key", self_signed + key,
       "PEM block 2 is \"PRIVATE KEY\", and " + only},
      {"a key only", key, "PEM block 1 is \"PRIVATE KEY\", and " + only},
      {"a CRL", ca + block("X509 CRL", "aGVsbG8=\n"), "PEM block 2 is \"X509 CRL\", and " + only},
      {"the old label", block("X509 CERTIFICATE", body),
       "PEM block 1 is \"X509 CERTIFICATE\", and " + only},
      {"an encrypted certificate block", block("CERTIFICATE", headers + body),
       "PEM block 1" + has_headers},
      {"one header line", ca + block("CERTIFICATE", "Comment: mine\n" + body),
       "PEM block 2" + has_headers},
      {"bad Base64", block("CERTIFICATE", "@@@@\n"), "PEM block 1 is not valid Base64"},
      {"Base64 without its filling", block("CERTIFICATE", "aGVsbG8\n"),
       "PEM block 1 is not valid Base64"},
      {"filling inside", block("CERTIFICATE", "aGVs=G8=\n"), "PEM block 1 is not valid Base64"},
      {"nothing inside", block("CERTIFICATE", ""), "PEM block 1 is not valid Base64"},
      {"a second block cut short", ca + "-----BEGIN CERTIFICATE-----\n" + body.substr(0, 64),
       "PEM block 2 has no END line"},
      {"another END", "-----BEGIN CERTIFICATE-----\n" + body + "-----END X509 CRL-----\n",
       "PEM block 1 has no END line"},
      {"Base64 that is no certificate", block("CERTIFICATE", "aGVsbG8gd29ybGQ=\n"),
       "certificate 1 cannot be read: "},
      {"a certificate with bytes after it",
       block("CERTIFICATE", encode_base64(decoded_der(body) + "xyz") + "\n"),
       "certificate 1 has bytes after its end"},
  };
  // The trace puts the case's name into any failure message, since all the cases share the same
  // assertions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> checked = checked_certificates(c.text);
    if (c.failure.empty()) {
      ASSERT_TRUE(checked.ok()) << checked.error();
      // Only the beginning is checked here; the exact output is compared after the loop.
      EXPECT_TRUE(checked->starts_with("-----BEGIN ")) << *checked;
    } else {
      // Compared by prefix because OpenSSL's own reason follows "cannot be read: ". An input
      // accepted by mistake becomes "(no failure)", which matches no expected prefix and so fails
      // the case.
      std::string failure = checked.ok() ? std::string("(no failure)") : checked.error();
      EXPECT_TRUE(failure.starts_with(c.failure)) << failure;
    }
  }
  // Written out again: each certificate alone, in lines of 64, nothing of
  // the text around it.
  Result<std::string> bundle = checked_certificates(
      "# Company CA\n" + block("CERTIFICATE", one_line) + "Self\n" + self_signed);
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  // The first certificate went in as a single line, so equality with ca shows that it was wrapped
  // again. It also needs the generated files to be plain PEM in lines of 64 themselves.
  EXPECT_EQ(*bundle, ca + self_signed);
  // The body carries no trust settings after the certificate. That is accepted under this label,
  // and none are added on writing, so the same Base64 comes back with its label kept.
  Result<std::string> trusted = checked_certificates(block("TRUSTED CERTIFICATE", body));
  ASSERT_TRUE(trusted.ok()) << trusted.error();
  EXPECT_EQ(*trusted, block("TRUSTED CERTIFICATE", body));
}

TEST_F(CertificateFileTest, ReadsOnlyASmallRegularFile) {
  std::string ca = write("ca-copy.pem", certificates_->ca_pem);
  std::string link = dir_ + "/link.pem";
  ASSERT_EQ(::symlink(ca.c_str(), link.c_str()), 0);
  std::string fifo = dir_ + "/fifo.pem";
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
  // that did not guard against this would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Over the limit, though every byte of it is a readable bundle.
  std::string bundle;
  while (bundle.size() <= MAX_CERTIFICATE_FILE_BYTES) bundle += certificates_->ca_pem;
  // The loop ended at the first size above the limit, so the file has at least 1048577 bytes.
  std::string large = write("large.pem", bundle);

  Result<std::string> read = read_certificate_file(link);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, certificates_->ca_pem);  // as vornik writes it out again
  struct Case {
    std::string path;
    std::string failure;
  };
  // These messages are compared whole, and none of them names the path. The last case passes the
  // file checks and fails in checked_certificates, whose reason must come through unchanged.
  const Case cases[] = {
      {dir_ + "/missing.pem", "No such file or directory (os error 2)"},
      {dir_, "Is a directory (os error 21)"},
      {fifo, "is not a regular file"},
      {large, "is larger than the limit for a certificate file, 1048576 bytes"},
      {write("words.pem", "no certificate here\n"), "holds no certificate"},
  };
  for (const Case& c : cases) {
    Result<std::string> refused = read_certificate_file(c.path);
    EXPECT_EQ(refused.ok() ? "(no failure)" : refused.error(), c.failure) << c.path;
  }
}

}  // namespace
}  // namespace vornik
