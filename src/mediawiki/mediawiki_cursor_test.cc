#include "src/mediawiki/mediawiki_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik {
namespace {

TEST(MediaWikiCursor, TwoPartOnlyInItsExactShape) {
  struct Case {
    std::string cursor;
    std::string changes;
    std::string anchor;
  };
  const std::string c = "2026-12-15T12:21:34Z";
  const std::string a = "2026-12-15T12:23:49Z";
  const Case cases[] = {
      {c + "|" + a, c, a},
      // Anything else is plain and serves as both: a full read's mark, an
      // earlier version's, the empty cursor, a near miss.
      {c, c, c},
      {"", "", ""},
      {c + "|" + a + "Z", c + "|" + a + "Z", c + "|" + a + "Z"},
      {c + "|2026-12-15 12:23:49", c + "|2026-12-15 12:23:49", c + "|2026-12-15 12:23:49"},
      {c + "/" + a, c + "/" + a, c + "/" + a},
      {"|" + a + c, "|" + a + c, "|" + a + c},
  };
  for (const Case& k : cases) {
    MediaWikiCursor read = read_cursor(k.cursor);
    EXPECT_EQ(read.changes, k.changes) << k.cursor;
    EXPECT_EQ(read.anchor, k.anchor) << k.cursor;
  }
  EXPECT_EQ(two_part_cursor(c, a), c + "|" + a);
  EXPECT_EQ(two_part_cursor(c, a).size(), 41u);
}

}  // namespace
}  // namespace vornik
