#include "src/http/proxy_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace vornik {
namespace {

TEST(ProxySettingsTest, TakesTheFirstUsableVariableInOrder) {
  using Environment = std::map<std::string, std::string>;
  struct Case {
    Environment environment;
    std::string proxy;
    std::string no_proxy;
    std::string variable;
  };
  const std::vector<Case> cases = {
      {{}, "", "", ""},
      {{{"http_proxy", "h:1"},
        {"HTTP_PROXY", "H:1"},
        {"https_proxy", "s:1"},
        {"HTTPS_PROXY", "S:1"},
        {"all_proxy", "a:1"},
        {"ALL_PROXY", "A:1"}},
       "A:1",
       "",
       "ALL_PROXY"},
      {{{"http_proxy", "h:1"},
        {"HTTP_PROXY", "H:1"},
        {"https_proxy", "s:1"},
        {"HTTPS_PROXY", "S:1"},
        {"all_proxy", "a:1"}},
       "a:1",
       "",
       "all_proxy"},
      {{{"http_proxy", "h:1"},
        {"HTTP_PROXY", "H:1"},
        {"https_proxy", "s:1"},
        {"HTTPS_PROXY", "http://S:1"}},
       "http://S:1",
       "",
       "HTTPS_PROXY"},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}, {"https_proxy", "s:1"}},
       "s:1",
       "",
       "https_proxy"},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}}, "H:1", "", "HTTP_PROXY"},
      {{{"http_proxy", " socks5h://h:1 "}}, "socks5h://h:1", "", "http_proxy"},
      // Set but unusable: the next variable serves.
      {{{"ALL_PROXY", ""},
        {"all_proxy", "  "},
        {"HTTPS_PROXY", "ftp://x:1"},
        {"https_proxy", "http://"},
        {"HTTP_PROXY", "http://[::1"},
        {"http_proxy", "127.0.0.1:3128"}},
       "127.0.0.1:3128",
       "",
       "http_proxy"},
      {{{"NO_PROXY", "a.example,b"}, {"no_proxy", "c"}}, "", "a.example,b", ""},
      {{{"NO_PROXY", ""}, {"no_proxy", "c"}}, "", "", ""},
      {{{"no_proxy", "*"}, {"http_proxy", "p:8"}}, "p:8", "*", "http_proxy"},
  };
  for (const Case& c : cases) {
    ProxySettings settings =
        proxy_from_environment([&](const char* name) -> std::optional<std::string> {
          auto it = c.environment.find(name);
          if (it == c.environment.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(settings.proxy, c.proxy);
    EXPECT_EQ(settings.no_proxy, c.no_proxy);
    EXPECT_EQ(settings.variable, c.variable);
  }
}

TEST(ProxySettingsTest, NoProxyListsNamesAndAddressRanges) {
  struct Case {
    const char* host;
    const char* no_proxy;
    bool exempt;
  };
  const Case cases[] = {
      {"wiki.example", "", false},
      {"wiki.example", "*", true},
      {"wiki.example", "other.example, *", true},
      {"wiki.example", "wiki.example", true},
      {"WIKI.Example", "wiki.EXAMPLE", true},
      {"wiki.example.", "wiki.example", true},
      {"docs.wiki.example", "wiki.example", true},
      {"docs.wiki.example", ".wiki.example", true},
      {"badwiki.example", "wiki.example", false},
      {"wiki.example", "docs.wiki.example", false},
      {"wiki.example", "a.example,,  wiki.example\tb.example", true},
      {"wiki.example", "wiki.example:443", false},
      {"wiki.example", "*.example", false},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.0/8", true},
      {"127.1.2.3", "127.0.0.0/8", true},
      {"128.0.0.1", "127.0.0.0/8", false},
      {"10.1.2.3", "10.0.0.0/33", false},
      {"127.0.0.1", "localhost", false},
      {"[::1]", "::1", true},
      {"[::1]", "[::1]", true},
      {"[fd00::5]", "fd00::/8", true},
      {"[fe80::5]", "fd00::/8", false},
      {"[::1]", "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_exempt_from_proxy(c.host, c.no_proxy), c.exempt) << c.host << " in " << c.no_proxy;
  }
  EXPECT_FALSE(goes_through_proxy(ProxySettings{"", "", ""}, "wiki.example"));
  EXPECT_TRUE(goes_through_proxy(ProxySettings{"p:1", "other", ""}, "wiki.example"));
  EXPECT_FALSE(goes_through_proxy(ProxySettings{"p:1", "wiki.example", ""}, "wiki.example"));
}

// Failure texts name the proxy by what the user set, less any credential.
TEST(ProxySettingsTest, ShowsTheProxyWithoutUserInformation) {
  struct Case {
    ProxySettings settings;
    const char* shown;
  };
  const Case cases[] = {
      {{"127.0.0.1:3128", "", "HTTPS_PROXY"}, "http://127.0.0.1:3128 (from HTTPS_PROXY)"},
      {{"http://user:s3cret@proxy.example:3128/", "", "ALL_PROXY"},
       "http://proxy.example:3128 (from ALL_PROXY)"},
      {{"socks5h://proxy.example", "", "http_proxy"}, "socks5h://proxy.example (from http_proxy)"},
      {{"http://proxy.example:8080", "", ""}, "http://proxy.example:8080"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_proxy(c.settings), c.shown);
  }
}

}  // namespace
}  // namespace vornik
