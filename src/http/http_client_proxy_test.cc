// A real proxy (tinyproxy) between the client and local servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "src/http/http_client.h"
#include "src/http/proxy_settings.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"
#include "tests/support/tinyproxy.h"
#include "tests/support/tls_test_server.h"

namespace vornik {
namespace {

using test::get_json;
using test::HttpRequest;
using test::json_response;
using test::TestServer;
using test::Tinyproxy;

// The proxy settings the program would choose from an environment holding
// only these variables; the process environment stays untouched.
ProxySettings proxy_from(const char* variable, const std::string& proxy,
                         const char* no_proxy = nullptr) {
  std::map<std::string, std::string> environment = {{variable, proxy}};
  if (no_proxy != nullptr) environment["NO_PROXY"] = no_proxy;
  return proxy_from_environment([&](const char* name) -> std::optional<std::string> {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  });
}

HttpClient make_client(ProxySettings proxy, std::string_view roots = "") {
  return test::test_client({.token = "tok",
                            .root_certificates = roots,
                            .proxy = std::move(proxy),
                            .time_limit = std::chrono::milliseconds(10000)});
}

std::string error_of(const Result<JsonValue, RequestFailure>& result) {
  return test::transfer_failure_of(result);
}

#define START_PROXY(proxy, config) \
  Tinyproxy proxy(config);         \
  if (!proxy.running()) GTEST_SKIP() << proxy.why();

TEST(HttpProxyTest, CarriesPlainHttpUnlessTheHostIsExempt) {
  START_PROXY(proxy, "");
  TestServer server([](const HttpRequest&) { return json_response("{}"); });
  {
    HttpClient client = make_client(proxy_from("HTTP_PROXY", proxy.address()));
    ASSERT_TRUE(get_json(client, server.base_url() + "/api.php?a=1").ok());
    HttpRequest request = server.requests().back();
    EXPECT_NE(request.header("Via").find("tinyproxy"), std::string::npos);
    EXPECT_EQ(request.target, "/api.php?a=1");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
  }
  for (const char* exempt : {"127.0.0.1", "localhost,127.0.0.0/8", "*"}) {
    HttpClient client = make_client(proxy_from("http_proxy", proxy.address(), exempt));
    ASSERT_TRUE(get_json(client, server.base_url() + "/direct").ok());
    EXPECT_FALSE(server.requests().back().has_header("Via")) << exempt;
  }
}

// A failure of a request the proxy carries names the proxy, by its address
// without the credential it may hold and by its variable; a request NO_PROXY
// exempts goes direct, and its failure names no proxy.
TEST(HttpProxyTest, FailuresThroughAProxyNameIt) {
  std::string dead_proxy;
  std::string closed_wiki;
  {
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    dead_proxy = "http://robot:s3cret@127.0.0.1:" + std::to_string(gone.port());
    closed_wiki = gone.base_url();
  }
  const std::string shown_dead =
      "http://127.0.0.1:" + closed_wiki.substr(closed_wiki.rfind(':') + 1);
  TestServer wiki([](const HttpRequest&) { return json_response("{}"); });
  struct Case {
    const char* name;
    ProxySettings proxy;
    std::string address;
    std::string expected;  // after the address and ": "; "" for success
  };
  const Case cases[] = {
      {"dead proxy", proxy_from("ALL_PROXY", dead_proxy), wiki.base_url() + "/w/api.php",
       "connection to the proxy failed: " + shown_dead + " (from ALL_PROXY)"},
      {"unknown proxy host", proxy_from("HTTPS_PROXY", "no-such-proxy.invalid:3128"),
       "https://wiki.example/w/api.php",
       "proxy host not found: http://no-such-proxy.invalid:3128 (from HTTPS_PROXY)"},
      {"exempt from a dead proxy", proxy_from("ALL_PROXY", dead_proxy, "127.0.0.1"),
       wiki.base_url() + "/w/api.php", ""},
      {"exempt and down", proxy_from("ALL_PROXY", dead_proxy, "127.0.0.0/8"),
       closed_wiki + "/w/api.php", test::refused_at(closed_wiki)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClient client = make_client(c.proxy);
    Result<JsonValue, RequestFailure> result = get_json(client, c.address + "?action=query");
    if (c.expected.empty()) {
      EXPECT_TRUE(result.ok()) << result.error();
    } else {
      EXPECT_EQ(error_of(result), c.address + ": " + c.expected);
    }
  }
}

class HttpsProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornik-proxy-tls-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::string why;
    certificates_ = test::make_test_certificates(dir_, &why);
    if (!certificates_) GTEST_SKIP() << why;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
  std::optional<test::TestCertificates> certificates_;
};

TEST_F(HttpsProxyTest, TunnelsHttpsThroughConnect) {
  START_PROXY(proxy, "");
  test::TlsTestServer server(certificates_->signed_certificate, certificates_->signed_key, "[]");
  HttpClient client =
      make_client(proxy_from("https_proxy", proxy.address()), certificates_->ca_pem);
  for (int i = 0; i < 3; ++i) {
    Result<JsonValue, RequestFailure> result = get_json(client, server.base_url() + "/api.php");
    ASSERT_TRUE(result.ok()) << result.error();
  }
  EXPECT_NE(proxy.log().find("CONNECT localhost:" + std::to_string(server.port())),
            std::string::npos)
      << proxy.log();
  EXPECT_EQ(server.connection_count(), 1);
}

TEST_F(HttpsProxyTest, ReportsARefusedConnect) {
  START_PROXY(proxy, "ConnectPort 443\n");
  test::TlsTestServer server(certificates_->signed_certificate, certificates_->signed_key, "[]");
  HttpClient client = make_client(proxy_from("ALL_PROXY", proxy.address()), certificates_->ca_pem);
  std::string error = error_of(get_json(client, server.base_url() + "/api.php?x"));
  EXPECT_TRUE(error.starts_with(server.base_url() + "/api.php: CONNECT proxy failed: ")) << error;
  EXPECT_TRUE(
      error.ends_with(" (through the proxy http://" + proxy.address() + " (from ALL_PROXY))"))
      << error;
  EXPECT_EQ(server.connection_count(), 0);
}

}  // namespace
}  // namespace vornik
