#include "src/wiki_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/text/ascii.h"
#include "src/wiki_settings.h"

namespace vornik {
namespace {

// What a new row must hold for the texts made from the table to stay
// right: a name `kind` can be compared with, keys of its own, and help that
// fits the help page.
TEST(WikiKinds, EveryRowIsComplete) {
  std::set<std::string_view> names;
  for (const WikiKind& kind : wiki_kinds()) {
    EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
    EXPECT_EQ(ascii_lower(kind.name), kind.name);
    EXPECT_FALSE(kind.title.empty()) << kind.name;
    EXPECT_FALSE(kind.source.empty()) << kind.name;
    EXPECT_TRUE(kind.read_space && kind.read_options && kind.read) << kind.name;
    std::set<std::string_view> keys;
    for (const KindKey& key : kind.keys) {
      EXPECT_TRUE(keys.insert(key.name).second) << kind.name << " " << key.name;
      for (std::string_view common : COMMON_SETTING_KEYS) EXPECT_NE(key.name, common);
      for (std::string_view protocol : RUN_FILE_KEYS) EXPECT_NE(key.name, protocol);
      EXPECT_TRUE(key.example.starts_with('"') && key.example.ends_with('"')) << key.name;
      EXPECT_FALSE(key.help.empty()) << key.name;
    }
  }
}

TEST(WikiKinds, NamedByTheirValueOfKindOnly) {
  for (const WikiKind& kind : wiki_kinds()) {
    Result<const WikiKind*> named = wiki_kind_named(kind.name);
    ASSERT_TRUE(named.ok()) << named.error();
    EXPECT_EQ(*named, &kind);
  }
  for (std::string_view name : {"", "media", "mediawiki ", "MediaWiki", "wiki"}) {
    Result<const WikiKind*> named = wiki_kind_named(name);
    ASSERT_FALSE(named.ok()) << name;
    EXPECT_EQ(named.error(),
              "`kind` is \"" + std::string(name) + "\", and is `confluence` or `mediawiki`");
  }
}

// A key several kinds read is listed once, with each kind's meaning.
TEST(WikiKinds, HelpListsEachKeyOnceWithEveryKindsMeaning) {
  std::vector<SettingHelp> help = kind_keys_help();
  std::set<std::string> listed;
  for (const SettingHelp& key : help) EXPECT_TRUE(listed.insert(key.key).second) << key.key;
  for (const WikiKind& kind : wiki_kinds()) {
    for (const KindKey& key : kind.keys) {
      auto entry = std::find_if(help.begin(), help.end(),
                                [&key](const SettingHelp& h) { return h.key == key.name; });
      ASSERT_NE(entry, help.end()) << key.name;
      EXPECT_NE(entry->meaning.find(std::string(kind.title) + ": " + std::string(key.help)),
                std::string::npos)
          << entry->meaning;
    }
  }
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help[0].key, "space");
  EXPECT_EQ(help[0].meaning,
            "Confluence: the space key (required);\nMediaWiki: the namespace number (default 0)");
}

}  // namespace
}  // namespace vornik
