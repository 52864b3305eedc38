/*
 * Checks the exact bytes emit writes for pages, deletes and marks. line_of captures the output of
 * one call, and the tests compare it with a whole JSON line, so key order, fields left out and the
 * conversion of body and time are pinned together.
 */
#include "src/emit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/output_capture.h"

namespace vornik {
namespace {

std::string line_of(ReadItem item) {
  Status status;
  std::string text =
      test::captured_output([&](std::FILE* out) { status = emit(std::move(item), out); });
  EXPECT_TRUE(status.ok());
  return text;
}

PageItem page(std::optional<std::string> title, std::optional<std::string> timestamp,
              std::optional<std::string> url = std::nullopt) {
  // The two spaces inside the body let the expected "Body text" show that white space was
  // collapsed as well as the tags removed.
  return PageItem{"4217", std::move(title), "<p>Body  text</p>", std::move(timestamp),
                  std::move(url)};
}

TEST(Emit, PageBecomesDoc) {
  struct Case {
    PageItem page;
    std::string line;
  } cases[] = {
      {page("Release notes", "2024-03-05 09:30:00 UTC", "https://w/x"),
       R"({"t":"doc","address":"4217","text":"Body text","title":"Release notes",)"
       R"("published":"2024-03-05T09:30:00Z","url":"https://w/x"})"},
      // A title of white space only (spaces and a no-break space) is left out.
      {page("   \xc2\xa0", std::nullopt), R"({"t":"doc","address":"4217","text":"Body text"})"},
      {page("", std::nullopt), R"({"t":"doc","address":"4217","text":"Body text"})"},
      // A real title keeps its surrounding spaces.
      {page(" Spaced ", std::nullopt),
       R"({"t":"doc","address":"4217","text":"Body text","title":" Spaced "})"},
      // An unreadable time only drops `published`.
      {page("T", "yesterday"), R"({"t":"doc","address":"4217","text":"Body text","title":"T"})"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(line_of(c.page), c.line + "\n");
  }
}

TEST(Emit, DeleteAndMark) {
  EXPECT_EQ(line_of(DeleteItem{"4217"}), "{\"t\":\"delete\",\"address\":\"4217\"}\n");
  // An empty cursor is still written, whereas an empty title is left out.
  EXPECT_EQ(line_of(MarkItem{""}), "{\"t\":\"mark\",\"cursor\":\"\"}\n");
}

}  // namespace
}  // namespace vornik
