/*
 * Tests the decoding of character references through both entry points: a table for
 * decode_entities, and one case showing that append_decoded_entities keeps what the buffer already
 * holds.
 */
#include "src/xml/entities.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(DecodeEntities, ReplacesKnownReferencesAndKeepsTheRest) {
  // An "&" takes everything up to the next ";" in reach as its name. In "a & b &lt; c" that name
  // is " b &lt", which is unknown, so the inner reference stays undecoded. In "AT&T company
  // profile &lt;b&gt;" no ";" is near enough, so only the "&" is copied and the later references
  // are decoded.
  const Case cases[] = {
      {"", ""},
      {"no references", "no references"},
      {"a &lt;b&gt; &amp; c", "a <b> & c"},
      {"&quot;&apos;", "\"'"},
      {"&#65;&#x42;&#X43;&#+68;&#x+45;", "ABCDE"},
      {"&nbsp;x", " x"},
      {"&#233;&#x20AC;&#x1F600;", "\u00e9\u20ac\U0001F600"},
      {"&#x10FFFF;", "\U0010FFFF"},
      {"&#4294967295;", "&#4294967295;"},  // fits 32 bits, not a scalar
      {"&#4294967296;", "&#4294967296;"},  // does not fit 32 bits
      {"&#x100000000;", "&#x100000000;"},
      {"&copy; 2024", "&copy; 2024"},
      {"&LT;", "&LT;"},
      {"&#x; and &#; and &; and &#+; and &#-;", "&#x; and &#; and &; and &#+; and &#-;"},
      {"&#-65;", "&#-65;"},
      {"&#6A;&#xG;", "&#6A;&#xG;"},
      {"&#xD800;&#xDFFF;", "&#xD800;&#xDFFF;"},
      {"&#1114112;", "&#1114112;"},
      {"&&lt;", "&&lt;"},
      {"a & b &lt; c", "a & b &lt; c"},
      {"AT&T company profile &lt;b&gt;", "AT&T company profile <b>"},
      {"x &amp", "x &amp"},
      {"&", "&"},
      // The ";" may lie at most 12 bytes after the "&".
      {"&#0000000065;", "A"},
      {"&#00000000065;", "&#00000000065;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_entities(c.input), c.expected) << c.input;
  }
}

TEST(DecodeEntities, ZeroWritesANulCharacter) {
  // The length is given because a string built from the literal alone would end at the NUL.
  EXPECT_EQ(decode_entities("a&#0;b"), std::string("a\0b", 3));
}

TEST(DecodeEntities, AppendsToWhatIsThere) {
  std::string out = "x";
  append_decoded_entities(out, "&lt;y");
  EXPECT_EQ(out, "x<y");
}

}  // namespace
}  // namespace vornik
