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
  };
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}, {"https_proxy", "s:1"},
        {"HTTPS_PROXY", "S:1"}, {"all_proxy", "a:1"}, {"ALL_PROXY", "A:1"}},
       "A:1", ""},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}, {"https_proxy", "s:1"},
        {"HTTPS_PROXY", "S:1"}, {"all_proxy", "a:1"}},
       "a:1", ""},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}, {"https_proxy", "s:1"},
        {"HTTPS_PROXY", "http://S:1"}},
       "http://S:1", ""},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}, {"https_proxy", "s:1"}}, "s:1", ""},
      {{{"http_proxy", "h:1"}, {"HTTP_PROXY", "H:1"}}, "H:1", ""},
      {{{"http_proxy", " socks5h://h:1 "}}, "socks5h://h:1", ""},
      // Set but unusable: the next variable serves.
      {{{"ALL_PROXY", ""}, {"all_proxy", "  "}, {"HTTPS_PROXY", "ftp://x:1"},
        {"https_proxy", "http://"}, {"HTTP_PROXY", "http://[::1"},
        {"http_proxy", "127.0.0.1:3128"}},
       "127.0.0.1:3128", ""},
      {{{"NO_PROXY", "a.example,b"}, {"no_proxy", "c"}}, "", "a.example,b"},
      {{{"NO_PROXY", ""}, {"no_proxy", "c"}}, "", ""},
      {{{"no_proxy", "*"}, {"http_proxy", "p:8"}}, "p:8", "*"},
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
  }
}

}  // namespace
}  // namespace vornik
