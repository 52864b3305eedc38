#include "src/http/redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

TEST(SecretForms, TheTokenAndWhatGoesOutForIt) {
  EXPECT_TRUE(secret_forms(std::nullopt).empty());
  EXPECT_TRUE(secret_forms(std::string()).empty());
  EXPECT_EQ(secret_forms(std::string("tok")),
            std::vector<std::string>({"tok"}));
  // Sent as Basic: the Base64 form of the whole token, and the password.
  EXPECT_EQ(secret_forms(std::string("user:pass")),
            std::vector<std::string>({"user:pass", "dXNlcjpwYXNz", "pass"}));
  EXPECT_EQ(secret_forms(std::string("user:")),
            std::vector<std::string>({"user:", "dXNlcjo="}));
  // As a JSON string with "/" escaped shows each form, where that differs.
  EXPECT_EQ(secret_forms(std::string("bot:pass?>")),
            std::vector<std::string>({"bot:pass?>", "Ym90OnBhc3M/Pg==", "pass?>",
                                      "Ym90OnBhc3M\\/Pg=="}));
  EXPECT_EQ(secret_forms(std::string("a/b\"c")),
            std::vector<std::string>({"a/b\"c", "a\\/b\\\"c"}));
}

TEST(RedactSecrets, ReplacesEveryOccurrence) {
  struct Case {
    std::string token;
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      {"0123456789abcdef", "Bearer 0123456789abcdef\nagain:0123456789abcdef0",
       "Bearer [token]\nagain:[token]0"},
      // Long forms go wherever they stand, even inside a word.
      {"longtoken1", "xlongtoken1x longtoken1longtoken1", "x[token]x [token][token]"},
      // The longer form first: the token holds its password.
      {"bob:correct-horse", "bob:correct-horse / correct-horse / Ym9iOmNvcnJlY3QtaG9yc2U=",
       "[token] / [token] / [token]"},
      // A short token only where it stands alone.
      {"abc", "abc abcdef xabc abc, (abc) abc", "[token] abcdef xabc [token], ([token]) [token]"},
      {"x", "Bearer x; box x", "Bearer [token]; box [token]"},
      {"a:b", "Basic YTpi, a:b, b, bob", "Basic [token], [token], [token], bob"},
      {"tok", "", ""},
      // An error answer in JSON, written by PHP, escapes the "/".
      {"bot:pass?>", R"({"error":{"info":"Basic Ym90OnBhc3M\/Pg== refused"}})",
       R"({"error":{"info":"Basic [token] refused"}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_secrets(c.text, secret_forms(c.token)), c.redacted)
        << c.token << " in " << c.text;
  }
}

}  // namespace
}  // namespace vornik
