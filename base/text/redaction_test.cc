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
