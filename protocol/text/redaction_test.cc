/*
 * Checks which occurrences of the given secret forms redact_secrets replaces with [token].
 */
#include "protocol/text/redaction.h"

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
  // In the third row the short form is listed first; replacing it first would leave
  // "user:[token]". The fourth shows that an empty form matches nothing.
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

}  // namespace
}  // namespace vornik
