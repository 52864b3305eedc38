// The environment cannot make a run leak its TLS secrets or change its TLS
// settings: SSLKEYLOGFILE and OPENSSL_CONF are both ignored. Each case runs
// the client in a fresh process (tls_probe).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/tls_test_server.h"

namespace vornik::test {
namespace {

class TlsEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornik-tls-env-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::string why;
    certificates_ = make_test_certificates(dir_, &why);
    if (!certificates_) GTEST_SKIP() << "no test certificates: " << why;
    server_.emplace(certificates_->signed_certificate, certificates_->signed_key, "{\"ok\":true}");
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  ChildResult probe(std::map<std::string, std::string> env) {
    ChildRun run;
    run.program = TLS_PROBE;
    run.argv = std::vector<std::string>{"tls_probe", dir_ + "/ca.pem",
                                        server_->base_url("localhost") + "/api.php"};
    run.set_env = std::move(env);
    return run_child(run);
  }

  std::string dir_;
  std::optional<TestCertificates> certificates_;
  std::optional<TlsTestServer> server_;
};

TEST_F(TlsEnvironmentTest, WritesNoKeyLogFile) {
  std::string key_log = dir_ + "/keys.log";
  ChildResult result = probe({{"SSLKEYLOGFILE", key_log}});
  EXPECT_EQ(result.out, "ok\n") << result.err;
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(key_log));
}

// A configuration that lets the server sign its handshake with RSA only,
// while the test server's key is an EC key: were it read, the handshake
// would fail ("handshake failure"). (Protocol-version settings would not
// show: libcurl sets the versions itself.)
TEST_F(TlsEnvironmentTest, IgnoresOpenSslConfiguration) {
  std::string config = dir_ + "/openssl.cnf";
  std::ofstream(config) << "openssl_conf = init\n"
                           "[init]\n"
                           "ssl_conf = ssl\n"
                           "[ssl]\n"
                           "system_default = defaults\n"
                           "[defaults]\n"
                           "SignatureAlgorithms = RSA+SHA256\n";
  ChildResult result = probe({{"OPENSSL_CONF", config}});
  EXPECT_EQ(result.out, "ok\n") << result.err;
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(server_->request_count(), 1);
}

}  // namespace
}  // namespace vornik::test
