#include "base/text/decodings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

std::string decoded(std::string_view text, unsigned decodings) {
  bool changed = false;
  return decode_once(undecoded(text), decodings, changed).text;
}

TEST(DecodeOnce, ReadsEachWrittenFormAsItsReaderDoes) {
  constexpr unsigned ALL = HTML_REFERENCES | PERCENT_ESCAPES | BACKSLASH_ESCAPES;
  struct Case {
    std::string text;
    unsigned decodings;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      // Numeric references: either case of x, leading zeros, no ";".
      {"&#65;&#x42;&#X043;&#0000068;&#x45 &#70", HTML_REFERENCES, "ABCDE F"},
      // No scalar value, or no digits at all.
      {"&#0;&#xD800;&#99999999999;&#;&#x;", HTML_REFERENCES,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&#;&#x;"},
      // Named references of ASCII characters; a few also without ";".
      {"a&sol;b&equals;&colon;&Hat;&lowbar;&VerticalLine;&fjlig;&nbsp;", HTML_REFERENCES,
       "a/b=:^_|fj\xC2\xA0"},
      {"&amp &lt;&gtx &QUOT;&ampersand;", HTML_REFERENCES, "& <>x \"&ersand;"},
      // A name HTML does not know stays.
      {"&slash; &Sol; &#x2F", HTML_REFERENCES, "&slash; &Sol; /"},
      {"a%2Fb%2fc%zz%4", PERCENT_ESCAPES, "a/b/c%zz%4"},
      {"a+b%2B", PERCENT_ESCAPES | PLUS_AS_SPACE, "a b+"},
      {"a+b", PERCENT_ESCAPES, "a+b"},
      // JSON escapes, a surrogate pair as one character, a lone one as
      // U+FFFD; the program's own print escapes; C's.
      {R"(\u0041\u00e4\/\"\\\ud83d\udd11\ud83d!)", BACKSLASH_ESCAPES,
       "A\xC3\xA4/\"\\\xF0\x9F\x94\x91\xEF\xBF\xBD!"},
      {R"(\u{200b}\x{ff}\x41\n\t\q\u12)", BACKSLASH_ESCAPES,
       "\xE2\x80\x8B\xFF"
       "A\n\t\\q\\u12"},
      // One pass decodes once: what a form decodes to is not read again.
      {"&amp;#x41; %2541", HTML_REFERENCES | PERCENT_ESCAPES, "&#x41; %41"},
      {"&#x25;41\\u0026amp;", ALL, "%41&amp;"},
      // A pass decodes only the kinds it names.
      {"&#65;%41\\u0041", PERCENT_ESCAPES, "&#65;A\\u0041"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decoded(c.text, c.decodings), c.decoded) << c.text;
  }
}

// Every decoded byte knows the form it came from, through passes too.
TEST(DecodeOnce, MapsEveryByteToItsOrigin) {
  bool changed = false;
  DecodedText once =
      decode_once(undecoded("x&amp;#x41;y%41"), HTML_REFERENCES | PERCENT_ESCAPES, changed);
  EXPECT_TRUE(changed);
  ASSERT_EQ(once.text, "x&#x41;yA");
  DecodedText twice = decode_once(once, HTML_REFERENCES, changed);
  ASSERT_EQ(twice.text, "xAyA");
  EXPECT_EQ(twice.from, (std::vector<std::uint32_t>{0, 1, 11, 12, 15}));
  // "A" came from "&amp;#x41;", the second from "%41".
  EXPECT_EQ(original_range(twice, 1, 2).begin, 1u);
  EXPECT_EQ(original_range(twice, 1, 2).end, 11u);
  EXPECT_EQ(original_range(twice, 1, 4).end, 15u);
  // The bytes of one character decoded from one reference go together.
  DecodedText wide = decode_once(undecoded("a&#xE4;b"), HTML_REFERENCES, changed);
  ASSERT_EQ(wide.text,
            "a\xC3\xA4"
            "b");
  EXPECT_EQ(original_range(wide, 1, 2).end, 7u);
  decode_once(undecoded("plain"), ~0u, changed);
  EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace vornik
