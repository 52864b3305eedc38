#include "protocol/setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

constexpr Setting COUNT{
    .key = "count",
    .help = "{range} things (default {default})",
    .holds = SettingText::number,
    .bounds = SettingBounds{2, 12},
    .default_number = 7,
};
constexpr Setting MODE{
    .key = "mode",
    .help = "fast or slow (default {default})",
    .example = "\"slow\"",
    .default_text = "fast",
};

// The texts of a range and a default are made from the declaration's
// numbers, and a number's fix is its default in quotes.
TEST(Setting, HelpAndFixAreMadeFromTheDeclaration) {
  EXPECT_EQ(setting_help(COUNT), "2 to 12 things (default 7)");
  EXPECT_EQ(setting_help(MODE), "fast or slow (default fast)");
  EXPECT_EQ(setting_example(COUNT), "\"7\"");
  EXPECT_EQ(setting_example(MODE), "\"slow\"");
}

// The reader reads what text_setting reads, and keeps each key it was
// asked for once, in the order first asked, whatever the run file holds.
TEST(SettingReader, ReadsThroughTheDeclarationAndKeepsTheKeysAsked) {
  Result<RunFile> run_file = parse_run_file("corpus = \"c\"\ncount = 3\nmode = false\n", "f");
  ASSERT_TRUE(run_file.ok()) << run_file.error();
  SettingReader reader(*run_file);
  EXPECT_TRUE(reader.asked().empty());
  Result<std::optional<std::string_view>> count = reader.text(COUNT);
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error(),
            "`count` is an integer in the run file, and must be text in quotes: write "
            "`count = \"3\"`");
  EXPECT_TRUE(reader.written_false(MODE));
  EXPECT_EQ(reader.text(MODE, "\"fast\"").error(),
            "`mode` is a boolean in the run file, and must be text in quotes: write "
            "`mode = \"fast\"`");
  constexpr Setting NAME{.key = "name", .help = "a name"};
  EXPECT_EQ(reader.missing(NAME).text, "this corpus needs a `name`");
  EXPECT_FALSE(reader.required(NAME).ok());
  EXPECT_EQ(reader.asked(), (std::vector<std::string_view>{"count", "mode", "name"}));
}

}  // namespace
}  // namespace vornik
