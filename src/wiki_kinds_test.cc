#include "src/wiki_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_FALSE(kind.api_place.empty()) << kind.name;
    EXPECT_TRUE(kind.read_space) << kind.name;
    std::set<std::string_view> keys;
    for (const Setting* setting : kind.settings) {
      EXPECT_TRUE(keys.insert(setting->key).second) << kind.name << " " << setting->key;
      for (const Setting* common : COMMON_SETTINGS) EXPECT_NE(setting->key, common->key);
      for (std::string_view protocol : RUN_FILE_KEYS) EXPECT_NE(setting->key, protocol);
      std::string example = setting_example(*setting);
      EXPECT_TRUE(example.starts_with('"') && example.ends_with('"')) << setting->key;
      EXPECT_FALSE(setting->help.empty()) << setting->key;
      EXPECT_EQ(setting_help(*setting).find('{'), std::string::npos) << setting->key;
    }
  }
}

// A row's settings readers ask for the keys its row declares and no other:
// the refusal of misspelt keys and of other kinds' keys knows a kind's keys
// from its row alone. Asked with every key written (each at its example)
// and with none.
TEST(WikiKinds, ReadersReadTheKeysTheirRowDeclares) {
  for (const WikiKind& kind : wiki_kinds()) {
    std::vector<std::string_view> declared;
    std::string every_key = "corpus = \"c\"\n";
    for (const Setting* setting : kind.settings) {
      declared.push_back(setting->key);
      every_key += std::string(setting->key) + " = " + setting_example(*setting) + "\n";
    }
    std::sort(declared.begin(), declared.end());
    for (const std::string& toml : {every_key, std::string("corpus = \"c\"\n")}) {
      Result<RunFile> run_file = parse_run_file(toml, "f");
      ASSERT_TRUE(run_file.ok()) << run_file.error();
      SettingReader reader(*run_file);
      Result<ReadKindOptions> options = kind.read_space(reader, "http://w");
      if (options.ok()) {
        Result<KindSettings> settings = (*options)(reader);
        if (settings.ok()) {
          EXPECT_TRUE(settings->read) << kind.name;
        }
      }
      std::vector<std::string_view> asked = reader.asked();
      std::sort(asked.begin(), asked.end());
      if (toml == every_key) {
        EXPECT_EQ(asked, declared) << kind.name;
      } else {
        EXPECT_TRUE(std::includes(declared.begin(), declared.end(), asked.begin(), asked.end()))
            << kind.name;
      }
    }
  }
}

// The remedy for a web page names where every kind's API stands.
TEST(WikiKinds, NameWhereEveryKindsApiStands) {
  std::string places;
  for (const WikiKind& kind : wiki_kinds()) {
    if (!places.empty()) places += "; ";
    places += std::string(kind.title) + ": " + std::string(kind.api_place);
  }
  EXPECT_EQ(kind_api_places(), places);
}

// The values of `kind`, as the refusal of another lists them: in the
// order of their names, in backquotes, "a, b or c".
std::string kinds_listed() {
  std::vector<std::string> names;
  for (const WikiKind& kind : wiki_kinds()) names.push_back("`" + std::string(kind.name) + "`");
  std::sort(names.begin(), names.end());
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) listed += i + 1 == names.size() ? " or " : ", ";
    listed += names[i];
  }
  return listed;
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
    EXPECT_EQ(named.error(), "`kind` is \"" + std::string(name) + "\", and is " + kinds_listed());
  }
}

// A key several kinds read is listed once, with each kind's meaning.
TEST(WikiKinds, HelpListsEachKeyOnceWithEveryKindsMeaning) {
  std::vector<SettingHelp> help = kind_keys_help();
  std::set<std::string> listed;
  for (const SettingHelp& key : help) EXPECT_TRUE(listed.insert(key.key).second) << key.key;
  for (const WikiKind& kind : wiki_kinds()) {
    for (const Setting* key : kind.settings) {
      auto entry = std::find_if(help.begin(), help.end(),
                                [key](const SettingHelp& h) { return h.key == key->key; });
      ASSERT_NE(entry, help.end()) << key->key;
      EXPECT_NE(entry->meaning.find(std::string(kind.title) + ": " + setting_help(*key)),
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
