#include "src/http/credentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/text/redaction.h"

namespace vornik {
namespace {

TEST(SecretForms, TheTokenAndWhatGoesOutForIt) {
  EXPECT_TRUE(secret_forms(std::nullopt).empty());
  EXPECT_TRUE(secret_forms(std::string()).empty());
  EXPECT_EQ(secret_forms(std::string("tok")), std::vector<std::string>({"tok"}));
  // Sent as Basic: the Base64 form of the whole token, and the password;
  // then each percent-encoded, in both cases of hex.
  EXPECT_EQ(secret_forms(std::string("user:pass")),
            std::vector<std::string>(
                {"user:pass", "dXNlcjpwYXNz", "pass", "user%3Apass", "user%3apass"}));
  EXPECT_EQ(secret_forms(std::string("user:")),
            std::vector<std::string>(
                {"user:", "dXNlcjo=", "user%3A", "user%3a", "dXNlcjo%3D", "dXNlcjo%3d"}));
  // As a JSON string shows each form, with "/" escaped or not.
  EXPECT_EQ(
      secret_forms(std::string("a/b\"c")),
      std::vector<std::string>({"a/b\"c", "a%2Fb%22c", "a%2fb%22c", "a\\/b\\\"c", "a/b\\\"c"}));
  // Characters above ASCII as PHP writes them: \u escapes, lower-case hex
  // (and upper-case, as other writers do), a surrogate pair past U+FFFF.
  std::vector<std::string> forms = secret_forms(std::string("p\xC3\xA4ss\xF0\x9F\x94\x91"));
  for (const char* form : {"p\\u00e4ss\\ud83d\\udd11", "p\\u00E4ss\\uD83D\\uDD11",
                           "p%C3%A4ss%F0%9F%94%91", "p%c3%a4ss%f0%9f%94%91"}) {
    EXPECT_NE(std::find(forms.begin(), forms.end(), form), forms.end()) << form;
  }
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
      // Echoed from an address or a form: percent-encoded, either case.
      {"alice:pa/ss+word=9", "user=alice%3Apa%2Fss%2Bword%3D9&x=pa%2fss%2bword%3d9",
       "user=[token]&x=[token]"},
      {"user:pw", "token=user%3Apw;", "token=[token];"},
      // Non-ASCII as a JSON writer escapes it.
      {"p\xC3\xA4ssw\xC3\xB6rd", R"({"info":"bad token p\u00e4ssw\u00f6rd"})",
       R"({"info":"bad token [token]"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_secrets(c.text, secret_forms(c.token)), c.redacted)
        << c.token << " in " << c.text;
  }
}

}  // namespace
}  // namespace vornik
