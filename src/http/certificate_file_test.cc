#include "src/http/certificate_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/tls_test_server.h"

namespace vornik {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string failure_of(const Status& status) {
  return status.ok() ? std::string("(no failure)") : status.error();
}

class CertificateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornik-ca-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::string why;
    certificates_ = testing::make_test_certificates(dir_, &why);
    if (!certificates_) GTEST_SKIP() << "no test certificates: " << why;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
  std::optional<testing::TestCertificates> certificates_;
};

// Every block must be readable and one at least a certificate; what stands
// between blocks is passed over, as in bundles with names or dumps.
TEST_F(CertificateFileTest, ChecksEveryBlockAndWantsACertificate) {
  const std::string ca = certificates_->ca_pem;
  const std::string self_signed = read_text(certificates_->self_signed_certificate);
  const std::string key = read_text(certificates_->self_signed_key);
  const std::string body = ca.substr(ca.find('\n') + 1);  // without its BEGIN line
  struct Case {
    const char* name;
    std::string text;
    std::string failure;  // "" when accepted; else how the failure begins
  };
  const Case cases[] = {
      {"an authority", ca, ""},
      {"two, with names around them",
       "# Company CA\n" + ca + "\nSelf\n" + self_signed + "trailing words\n", ""},
      {"a certificate and its key", self_signed + key, ""},
      {"no line feed at the end", ca.substr(0, ca.size() - 1), ""},
      {"empty", "", "holds no certificate"},
      {"words only", "this is not a certificate\n", "holds no certificate"},
      {"a key only", key, "holds no certificate"},
      {"bytes of DER", std::string("\x30\x82\x01\x0a\x02\x82", 6), "holds no certificate"},
      {"bad Base64", "-----BEGIN CERTIFICATE-----\n@@@@\n-----END CERTIFICATE-----\n",
       "PEM block 1 cannot be read: "},
      {"a second block cut short", ca + "-----BEGIN CERTIFICATE-----\n" + body.substr(0, 64),
       "PEM block 2 cannot be read: "},
      {"Base64 that is no certificate",
       "-----BEGIN CERTIFICATE-----\naGVsbG8gd29ybGQ=\n-----END CERTIFICATE-----\n",
       "certificate 1 cannot be read: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure = failure_of(check_certificate_text(c.text));
    if (c.failure.empty()) {
      EXPECT_EQ(failure, "(no failure)");
    } else {
      EXPECT_TRUE(failure.starts_with(c.failure)) << failure;
      EXPECT_GT(failure.size(), c.failure.size() - 1) << failure;
    }
  }
}

TEST_F(CertificateFileTest, ReadsOnlyASmallRegularFile) {
  std::string ca = write("ca-copy.pem", certificates_->ca_pem);
  std::string link = dir_ + "/link.pem";
  ASSERT_EQ(::symlink(ca.c_str(), link.c_str()), 0);
  std::string fifo = dir_ + "/fifo.pem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Over the limit, though every byte of it is a readable bundle.
  std::string bundle;
  while (bundle.size() <= MAX_CERTIFICATE_FILE_BYTES) bundle += certificates_->ca_pem;
  std::string large = write("large.pem", bundle);

  Result<std::string> read = read_certificate_file(link);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, certificates_->ca_pem);
  struct Case {
    std::string path;
    std::string failure;
  };
  const Case cases[] = {
      {dir_ + "/missing.pem", "No such file or directory (os error 2)"},
      {dir_, "Is a directory (os error 21)"},
      {fifo, "is not a regular file"},
      {large, "is larger than the limit for a certificate file, 1048576 bytes"},
      {write("key.pem", read_text(certificates_->self_signed_key)), "holds no certificate"},
  };
  for (const Case& c : cases) {
    Result<std::string> refused = read_certificate_file(c.path);
    EXPECT_EQ(refused.ok() ? "(no failure)" : refused.error(), c.failure) << c.path;
  }
}

}  // namespace
}  // namespace vornik
