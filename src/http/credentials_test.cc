#include "src/http/credentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/redaction.h"

namespace vornik {
namespace {

bool has_form(const std::vector<std::string>& forms, std::string_view form) {
  return std::find(forms.begin(), forms.end(), form) != forms.end();
}

// Wholly replaced: each form a wiki may echo the token in.
bool is_redacted(std::string_view form, const std::string& token) {
  return redact_secrets(form, secret_forms(token)) == "[token]";
}

TEST(SecretForms, TheTokenAndWhatGoesOutForIt) {
  EXPECT_TRUE(secret_forms(std::nullopt).empty());
  EXPECT_TRUE(secret_forms(std::string()).empty());
  // A token and its Base64 (with and without filling, in either alphabet).
  EXPECT_EQ(secret_forms(std::string("tok")), std::vector<std::string>({"tok", "dG9r"}));
  // Sent as Basic: the Base64 form of the whole token (with and without its
  // filling, in either alphabet), and the password.
  std::vector<std::string> forms = secret_forms(std::string("user:pass"));
  for (const char* form : {"user:pass", "dXNlcjpwYXNz", "pass"}) {
    EXPECT_TRUE(has_form(forms, form)) << form;
  }
  EXPECT_EQ(forms[0], "user:pass");
  forms = secret_forms(std::string("user:"));
  for (const char* form : {"dXNlcjo=", "dXNlcjo"}) {
    EXPECT_TRUE(has_form(forms, form)) << form;
  }
  forms = secret_forms(std::string("b:?\?>"));  // its Base64 holds a "/"
  for (const char* form : {"Yjo/Pz4=", "Yjo/Pz4", "Yjo_Pz4=", "Yjo_Pz4"}) {
    EXPECT_TRUE(has_form(forms, form)) << form;
  }
  // Inside the Base64 of a longer text, at each of the three places a group
  // of three bytes can start: "Basic s3cret-token", "x s3cret-token\n".
  forms = secret_forms(std::string("s3cret-token"));
  for (const char* form : {"czNjcmV0LXRva2Vu", "M2NyZXQtdG9r", "Y3JldC10b2tl"}) {
    EXPECT_TRUE(has_form(forms, form)) << form;
  }
  // Percent-encoded, in both cases of hex; as a JSON string shows each form,
  // with "/" escaped or not, and with the characters HTML reserves as
  // \u00XX; as HTML shows it, with entities; as a form shows it, a space as
  // "+"; each secret so.
  for (const char* form : {"user:pass", "user%3Apass", "user%3apass", "user\\u003apass",
                           "user\\u003Apass", "dXNlcjpwYXNz", "pass"}) {
    EXPECT_TRUE(is_redacted(form, "user:pass")) << form;
  }
  for (const char* form : {"dXNlcjo=", "dXNlcjo", "dXNlcjo%3D", "dXNlcjo%3d", "dXNlcjo&#x3D;"}) {
    EXPECT_TRUE(is_redacted(form, "user:")) << form;
  }
  for (const char* form :
       {"a/b\"c <&'d", "a%2Fb%22c%20%3C%26%27d", "a%2fb%22c+%3c%26%27d", "a\\/b\\\"c <&'d",
        "a/b\\\"c <&'d", "a/b\\u0022c \\u003c\\u0026\\u0027d", "a/b\\u0022c \\u003C\\u0026\\u0027d",
        "a\\u002fb\\u0022c\\u0020\\u003c\\u0026\\u0027d", "a/b&quot;c &lt;&amp;&#039;d",
        "a/b&quot;c &lt;&amp;&#x27;d", "a/b&#34;c &lt;&amp;&#39;d"}) {
    EXPECT_TRUE(is_redacted(form, "a/b\"c <&'d")) << form;
  }
  // Characters above ASCII as PHP writes them: \u escapes, lower-case hex
  // (and upper-case, as other writers do), a surrogate pair past U+FFFF.
  for (const char* form : {"p\\u00e4ss\\ud83d\\udd11", "p\\u00E4ss\\uD83D\\uDD11",
                           "p%C3%A4ss%F0%9F%94%91", "p%c3%a4ss%f0%9f%94%91"}) {
    EXPECT_TRUE(is_redacted(form, "p\xC3\xA4ss\xF0\x9F\x94\x91")) << form;
  }
  // As a text escaped for print shows a token holding an invisible
  // character or a line separator.
  EXPECT_TRUE(is_redacted("ab\\u{200b}\\u{ad}\\u{2028}z", "ab\xE2\x80\x8B\xC2\xAD\xE2\x80\xA8z"));
  EXPECT_TRUE(is_redacted("q\\\"\\u{200b}z", "q\"\xE2\x80\x8Bz"));
}

// A proxy's login goes out in Proxy-Authorization: its user, its password
// (decoded as libcurl sends them, and as written) and the Basic value.
TEST(SecretForms, TheProxysLogin) {
  ProxySettings proxy{"http://squid-user:p%40ss+w@127.0.0.1:3128", "", "HTTP_PROXY"};
  std::vector<std::string> forms = secret_forms(std::nullopt, proxy);
  for (const char* form : {"squid-user", "p@ss+w", "p%40ss+w", "squid-user:p@ss+w",
                           "c3F1aWQtdXNlcjpwQHNzK3c=", "c3F1aWQtdXNlcjpwQHNzK3c"}) {
    EXPECT_TRUE(has_form(forms, form)) << form;
  }
  EXPECT_TRUE(secret_forms(std::nullopt, ProxySettings{"http://127.0.0.1:3128", "", ""}).empty());
  forms = secret_forms(std::string("tok"), proxy);
  EXPECT_EQ(forms.front(), "tok");
  EXPECT_TRUE(has_form(forms, "p@ss+w"));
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
      // A space as a form writes it; HTML entities; ASCII as \u00XX.
      {"long secret & <value>", "q=long+secret+%26+%3Cvalue%3E", "q=[token]"},
      {"long secret & <value>", "<p>long secret &amp; &lt;value&gt;</p>", "<p>[token]</p>"},
      {"long secret & <value>", R"({"t":"long secret \u0026 \u003cvalue\u003e"})",
       R"({"t":"[token]"})"},
      // Base64 without filling, and URL-safe.
      {"robot:s3cret>>?", "Basic cm9ib3Q6czNjcmV0Pj4_ and cm9ib3Q6czNjcmV0Pj4/",
       "Basic [token] and [token]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_secrets(c.text, secret_forms(c.token)), c.redacted)
        << c.token << " in " << c.text;
  }
}

}  // namespace
}  // namespace vornik
