#include "src/mediawiki/mediawiki_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik {
namespace {

TEST(MediaWikiCursor, IsOneOfTheWikisTimesOrTwoOfThem) {
  struct Case {
    std::string cursor;
    std::optional<std::string> changes;  // nothing: not this wiki's
    std::string anchor;
  };
  const std::string c = "2026-12-15T12:21:34Z";
  const std::string a = "2026-12-15T12:23:49Z";
  const Case cases[] = {
      {c + "|" + a, c, a},
      // A plain time (the mark of a run without the wiki's clock, or of an
      // earlier version) serves as both.
      {c, c, c},
      // Anything else: the wiki's other time form, the empty text, near
      // misses of either form.
      {"20261215122134", std::nullopt, ""},
      {"", std::nullopt, ""},
      {c + "|" + a + "Z", std::nullopt, ""},
      {c + "|2026-12-15 12:23:49", std::nullopt, ""},
      {c + "/" + a, std::nullopt, ""},
      {"|" + a + c, std::nullopt, ""},
      {c + "|", std::nullopt, ""},
      {"2026-12-15T12:21:34+00:00", std::nullopt, ""},
      {" " + c, std::nullopt, ""},
  };
  for (const Case& k : cases) {
    std::optional<MediaWikiCursor> read = read_cursor(k.cursor);
    ASSERT_EQ(read.has_value(), k.changes.has_value()) << k.cursor;
    if (!read) continue;
    EXPECT_EQ(read->changes, *k.changes) << k.cursor;
    EXPECT_EQ(read->anchor, k.anchor) << k.cursor;
  }
  EXPECT_EQ(two_part_cursor(c, a), c + "|" + a);
  EXPECT_EQ(two_part_cursor(c, a).size(), 41u);
}

}  // namespace
}  // namespace vornik
