#include "base/text/redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

TEST(RedactSecrets, LongFormsEverywhereShortOnesWhereTheyStandAlone) {
  struct Case {
    std::vector<std::string> forms;
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      {{"0123456789"}, "x0123456789y 0123456789", "x[token]y [token]"},
      {{"abc"}, "abc abcdef xabc (abc)", "[token] abcdef xabc ([token])"},
      // The longer form first, so that one inside another leaves nothing.
      {{"pass", "user:pass"}, "user:pass and pass", "[token] and [token]"},
      {{"", "tok"}, "tok", "[token]"},
      {{}, "nothing to hide", "nothing to hide"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_secrets(c.text, c.forms), c.redacted) << c.text;
  }
}

// A form written so that a reader decodes it back: as HTML character
// references of any kind, percent-encoded, JSON-escaped, written twice over
// or in a mix of forms. The whole written form is replaced.
TEST(RedactSecrets, FindsTheFormsInEveryDecodingOfTheText) {
  const std::string base64 = "YWxpY2U6cGEvc3M+d29yZD8/";  // "alice:pa/ss>word??"
  struct Case {
    std::vector<std::string> forms;
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      // An HTML encoder that writes "/" and "=" as references.
      {{"dG9rOmEvYj0="}, "<p>Basic dG9rOmEvYj0&#x3D;</p>", "<p>Basic [token]</p>"},
      {{base64},
       "Authorization: Basic YWxpY2U6cGEvc3M&#43;d29yZD8&#x2F; ok",
       "Authorization: Basic [token] ok"},
      // Every character a reference: decimal, hex, named, no ";".
      {{"s3cret-Tok"}, "x&#115;&#x33;&#X0063;&#114&#101;&#x74;-&#84;&#111;&#107; y", "x[token] y"},
      {{"a/b:c=d;e"}, "a&sol;b&colon;c&equals;d&semi;e", "[token]"},
      // Percent-encoded, a space as "+", either case of hex.
      {{"tok en/long"}, "q=tok+en%2flong&r=%74%6F%6B%20en%2Flong", "q=[token]&r=[token]"},
      // JSON-escaped in an answer quoted as it came.
      {{"s3cret/value"}, R"({"info":"\u0073\u0033cret\/value"})", R"({"info":"[token]"})"},
      // Written twice over, and one form inside another.
      {{"s3cret-value"}, "&amp;#x73;3cret-value %2573%2533cret-value", "[token] [token]"},
      {{"s3cret-value"}, "&#x25;73\u0033cret&#45;value", "[token]"},
      // A credential holding what reads as another form ("%41", "&lt"): its
      // text as it is, and written with references, still match.
      {{"x%41y&lt;zz"}, "x%41y&lt;zz and &#x78;%41y&amp;lt;zz", "[token] and [token]"},
      // Some bytes written, others left as they are, a "%" among them (an
      // address that gained %20 for its spaces).
      {{"eUt FZ-.v%Ba[s0vU"}, "x/eUt%20FZ-.v%Ba[s0vU/y", "x/[token]/y"},
      {{"a&b c&lt;d+e"}, "q=a%26b+c&amp;lt;d%2Be", "q=[token]"},
      // Overlapping occurrences leave nothing of either.
      {{"abababab"}, "abababababab", "[token]"},
      // A short form stands alone in the decoded text.
      {{"abc"}, "&#97;bc &#97;bcd", "[token] &#97;bcd"},
      // Decoded, nothing matches: the text is kept as it is.
      {{"s3cret-value"}, "&#x41;&amp;%41\\u0041", "&#x41;&amp;%41\\u0041"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_secrets(c.text, c.forms), c.redacted) << c.text;
  }
}

// Redacted before it is cut, so that no start of a form stays at the cut,
// and before it is escaped, so that a form holding an escaped character
// still matches.
TEST(RedactedForPrint, RedactsThenCutsThenEscapes) {
  const std::vector<std::string> forms = {"s3cret\xE2\x80\x8Bvalue"};
  struct Case {
    std::string text;
    std::size_t characters;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a s3cret\xE2\x80\x8Bvalue b\n", std::string_view::npos, "a [token] b\\n"},
      {"abc s3cret\xE2\x80\x8Bvalue", 6, "abc [t"},
      {"\xE2\x80\xA8x\xC2\xADy", 2, "\\u{2028}x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redacted_for_print(c.text, forms, c.characters), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace vornik
