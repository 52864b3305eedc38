#include "src/mediawiki/mediawiki_cursor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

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

namespace vornik {
namespace {

TEST(MediaWikiResumeCursor, HoldsOnlyWhatNeedsNoEscapingAndReadsBack) {
  ResumePoint point{{"2026-12-15T12:21:34Z", "2026-12-15T12:23:49Z"},
                    "0",
                    {{"continue", "gapcontinue||"},
                     {"gapcontinue",
                      "Comet_Hale\xE2\x80\x93"
                      "Bopp \"a|b:c%d\"\\"}}};
  std::string cursor = resume_cursor(point);
  EXPECT_EQ(cursor,
            "resume|2026-12-15T12:21:34Z|2026-12-15T12:23:49Z|0|continue:gapcontinue%7C%7C|"
            "gapcontinue:Comet_Hale%E2%80%93Bopp%20%22a%7Cb%3Ac%25d%22%5C");
  for (char c : cursor) {
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                std::string_view("%|:._~-").find(c) != std::string_view::npos)
        << c;
  }
  std::optional<ResumePoint> read = read_resume_cursor(cursor);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->began.changes, point.began.changes);
  EXPECT_EQ(read->began.anchor, point.began.anchor);
  EXPECT_EQ(read->name_space, "0");
  EXPECT_EQ(read->members, point.members);
  // No time can be taken from it.
  EXPECT_FALSE(read_cursor(cursor));
}

TEST(MediaWikiResumeCursor, AnyOtherTextIsNone) {
  const std::string times = "2026-12-15T12:21:34Z|2026-12-15T12:23:49Z";
  const std::string cases[] = {
      "2026-12-15T12:21:34Z|2026-12-15T12:23:49Z",
      "resume|" + times + "|0",                   // no member
      "resume|" + times + "|0|gapcontinue",       // no value
      "resume|" + times + "|0|:B",                // no name
      "resume|" + times + "|0|gapcontinue:B%2",   // a cut escape
      "resume|" + times + "|0|gapcontinue:B%G0",  // not hex
      "resume|" + times + "|0|gapcontinue:B C",   // a byte never written
      "resume|" + times + "||gapcontinue:B",      // no namespace
      "resume|20261215122134|" + times.substr(21) + "|0|gapcontinue:B",
      "Resume|" + times + "|0|gapcontinue:B",
  };
  for (const std::string& cursor : cases) EXPECT_FALSE(read_resume_cursor(cursor)) << cursor;
  // An empty value is a value.
  EXPECT_TRUE(read_resume_cursor("resume|" + times + "|0|gapcontinue:"));
}

}  // namespace
}  // namespace vornik
