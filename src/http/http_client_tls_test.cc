// TLS: only the roots handed to the client are trusted, with the host name
// checked and sent (SNI). Certificates are made by the openssl command at
// test time; no key is checked in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/http/http_client.h"
#include "src/http/http_transport.h"
#include "src/http/root_certificates.h"
#include "tests/support/json_equality.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"
#include "tests/support/tls_test_server.h"

namespace vornik {
namespace {

using test::get_json;
using test::TestCertificates;
using test::TlsTestServer;

class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vornik-tls-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir_ = new std::string(pattern);
    certificates_ = new std::optional<TestCertificates>(test::make_test_certificates(*dir_, &why_));
  }
  static void TearDownTestSuite() {
    if (dir_ != nullptr) std::filesystem::remove_all(*dir_);
    delete dir_;
    delete certificates_;
  }
  void SetUp() override {
    if (certificates_ == nullptr || !*certificates_) {
      GTEST_SKIP() << "no test certificates: " << why_;
    }
  }
  const TestCertificates& certificates() const { return **certificates_; }

  static HttpClient client_trusting(std::string_view roots) {
    return test::test_client({.root_certificates = roots,
                              .time_limit = std::chrono::milliseconds(10000),
                              .request_gap = std::chrono::milliseconds(1)});
  }

  static std::string error_of(const Result<JsonValue, RequestFailure>& result) {
    return test::transfer_failure_of(result);
  }

  static inline std::string* dir_ = nullptr;
  static inline std::optional<TestCertificates>* certificates_ = nullptr;
  static inline std::string why_;
};

TEST_F(TlsTest, RefusesCertificatesOutsideTheBuiltInRoots) {
  TlsTestServer self_signed(certificates().self_signed_certificate, certificates().self_signed_key,
                            "{}");
  TlsTestServer test_signed(certificates().signed_certificate, certificates().signed_key, "{}");
  // The usual ways of adding an authority to a program's trust must change
  // nothing.
  std::string ca_file = *dir_ + "/ca.pem";
  setenv("SSL_CERT_FILE", ca_file.c_str(), 1);
  setenv("SSL_CERT_DIR", dir_->c_str(), 1);
  setenv("CURL_CA_BUNDLE", ca_file.c_str(), 1);
  HttpClient client = build_http_client(ClientSettings{});
  // An authority vornik does not know: the text says how to add one.
  const std::string remedy =
      " \xE2\x80\x94 the certificate is not from an authority vornik trusts: if the "
      "wiki's certificate comes from a company authority or is self-signed, set "
      "`ca_file` to the PEM file of that authority or certificate";
  EXPECT_EQ(error_of(get_json(client, self_signed.base_url() + "/api.php?q")),
            self_signed.base_url() + "/api.php: SSL certificate problem: self-signed certificate" +
                remedy);
  EXPECT_EQ(error_of(get_json(client, test_signed.base_url() + "/api.php?q")),
            test_signed.base_url() +
                "/api.php: SSL certificate problem: unable to get local issuer "
                "certificate" +
                remedy);
  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  unsetenv("CURL_CA_BUNDLE");
  EXPECT_EQ(test_signed.request_count(), 0);
}

TEST_F(TlsTest, AcceptsAGivenAuthorityForTheCertificatesNameOnly) {
  TlsTestServer server(certificates().signed_certificate, certificates().signed_key,
                       "{\"secure\":true}");
  HttpClient client = client_trusting(certificates().ca_pem);
  for (int i = 0; i < 3; ++i) {
    Result<JsonValue, RequestFailure> result =
        get_json(client, server.base_url("localhost") + "/api.php");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, JsonValue(JsonObject{{"secure", JsonValue(true)}}));
  }
  EXPECT_EQ(server.last_server_name(), "localhost");
  EXPECT_EQ(server.connection_count(), 1);
  EXPECT_EQ(client.transport().connections_opened(), 1);
  // The certificate names localhost only, not the address.
  EXPECT_EQ(error_of(get_json(client, server.base_url("127.0.0.1") + "/api.php")),
            server.base_url("127.0.0.1") +
                "/api.php: SSL: no alternative certificate subject name matches "
                "target host name '127.0.0.1'");
  EXPECT_EQ(server.request_count(), 3);
}

// The certificates of `ca_file` come after the built-in roots: a company
// authority, or a server's own self-signed certificate, is then trusted, and
// the public roots still are.
TEST_F(TlsTest, TrustsExtraCertificatesBesideTheBuiltInRoots) {
  TlsTestServer test_signed(certificates().signed_certificate, certificates().signed_key,
                            "{\"ok\":1}");
  TlsTestServer self_signed(certificates().self_signed_certificate, certificates().self_signed_key,
                            "{\"ok\":2}");
  std::ifstream self_file(certificates().self_signed_certificate);
  std::stringstream self_pem;
  self_pem << self_file.rdbuf();

  HttpClient with_authority =
      build_http_client(ClientSettings{.extra_certificates = certificates().ca_pem});
  Result<JsonValue, RequestFailure> answer =
      get_json(with_authority, test_signed.base_url("localhost") + "/api.php");
  ASSERT_TRUE(answer.ok()) << answer.error();
  HttpClient with_certificate =
      build_http_client(ClientSettings{.extra_certificates = self_pem.str()});
  answer = get_json(with_certificate, self_signed.base_url("localhost") + "/api.php");
  ASSERT_TRUE(answer.ok()) << answer.error();
  // Trusting one does not trust the other.
  EXPECT_NE(error_of(get_json(with_certificate, test_signed.base_url("localhost") + "/api.php"))
                .find("unable to get local issuer certificate"),
            std::string::npos);
  EXPECT_GT(builtin_root_certificates().size(), 100000u);
}

// A server that does not speak TLS on the port an https:// url names: PHP's
// server closes the connection, nginx and Apache answer 400 in plain HTTP.
// Either way the failure says so, with the TLS library's words in brackets
// (the reader points at http://).
TEST(PlainPortTest, SaysThePortAnsweredWithoutTls) {
  struct Case {
    const char* name;
    std::string answer;  // written after the client's first bytes; then closed
    const char* detail;
  };
  const Case cases[] = {
      {"closes", "", "SSL_ERROR_SYSCALL"},
      {"answers 400", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       "wrong version number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LoopbackListener plain([&c](int fd, int) {
      char hello[4096];
      if (::recv(fd, hello, sizeof hello, 0) > 0) {
        test::write_all(fd, c.answer);
      }
    });
    HttpClient client = test::test_client({.root_certificates = builtin_root_certificates(),
                                           .time_limit = std::chrono::milliseconds(10000)});
    std::string address = "https://127.0.0.1:" + std::to_string(plain.port()) + "/w";
    Result<JsonValue, RequestFailure> answer = get_json(client, address + "/api.php?action=query");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().kind, RequestFailureKind::without_tls) << answer.error();
    EXPECT_EQ(answer.error().address, address + "/api.php");
    const std::string& words = answer.error().description;
    EXPECT_TRUE(words.starts_with("(")) << words;
    EXPECT_NE(words.find(c.detail), std::string::npos) << words;
    EXPECT_TRUE(words.ends_with(")")) << words;
  }
}

TEST(BuiltinRootsTest, HoldEveryMozillaRoot) {
  std::string_view roots = builtin_root_certificates();
  std::size_t count = 0;
  for (std::size_t at = roots.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = roots.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++count;
  }
  std::size_t files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla")) {
    if (entry.path().extension() == ".crt") ++files;
  }
  EXPECT_GT(count, 100u);
  EXPECT_EQ(count, files);
}

}  // namespace
}  // namespace vornik
