#include "src/wiki_kinds.h"

#include <algorithm>
#include <utility>

#include "base/text/printable.h"
#include "src/confluence/confluence_check.h"
#include "src/confluence/confluence_reader.h"
#include "src/confluence/confluence_settings.h"
#include "src/mediawiki/mediawiki_check.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "src/mediawiki/mediawiki_settings.h"

namespace vornik {
namespace {

// A kind's functions over its own settings type, in the untyped form its
// row holds. The settings are made by the row's read_space, so any other
// type inside `corpus` is a programming error.

template <typename Settings>
Settings& settings_in(std::any& corpus) {
  Settings* settings = std::any_cast<Settings>(&corpus);
  if (settings == nullptr) abort_on_misuse("the settings of another kind of wiki");
  return *settings;
}

template <typename Settings>
const Settings& settings_in(const std::any& corpus) {
  const Settings* settings = std::any_cast<Settings>(&corpus);
  if (settings == nullptr) abort_on_misuse("the settings of another kind of wiki");
  return *settings;
}

template <typename Settings, Status (*read_kind_space)(const RunFile&, Settings&)>
Status space_of(const RunFile& run_file, std::string url, std::any& corpus) {
  Settings settings;
  settings.url = std::move(url);
  TRY(read_kind_space(run_file, settings));
  corpus = std::move(settings);
  return {};
}

template <typename Settings, Status (*read_kind_options)(const RunFile&, Settings&)>
Status options_of(const RunFile& run_file, std::any& corpus) {
  return read_kind_options(run_file, settings_in<Settings>(corpus));
}

// For a kind without settings after the token.
Status no_options(const RunFile&, std::any&) { return {}; }

template <typename Settings,
          Result<ReadOutcome> (*read_kind)(WikiRequests&, const Settings&,
                                           const std::optional<std::string>&, const Emit&)>
Result<ReadOutcome> pages_of(HttpClient& client, const std::any& corpus,
                             const std::optional<std::string>& cursor, const Emit& emit) {
  return read_kind(client, settings_in<Settings>(corpus), cursor, emit);
}

template <typename Settings, Result<std::string> (*check_kind)(WikiRequests&, const Settings&,
                                                               const std::optional<std::string>&)>
Result<std::string> check_of(HttpClient& client, const std::any& corpus,
                             const std::optional<std::string>& cursor) {
  return check_kind(client, settings_in<Settings>(corpus), cursor);
}

// The table. A kind's keys are the run-file keys its settings readers read
// besides the common ones, one line a key.

constexpr KindKey MEDIAWIKI_KEYS[] = {
    {"space", "\"0\"", "the namespace number (default 0)", SettingText::number},
    {"rerenders", "\"ignore\"",
     "read (default) or ignore the pages a template\n"
     "edit re-rendered without a change of their own"},
    {"maxlag", "\"5\"",
     "1 to 60, the replica lag in seconds past which\n"
     "the wiki asks to be asked again (5 for replicated wikis)",
     SettingText::number},
};

constexpr KindKey CONFLUENCE_KEYS[] = {
    {"space", "\"KEY\"", "the space key (required)", SettingText::number},
};

constexpr WikiKind KINDS[] = {
    {
        .name = "mediawiki",
        .title = "MediaWiki",
        .source = "a MediaWiki's api.php",
        .keys = MEDIAWIKI_KEYS,
        .read_space = space_of<MediaWikiSettings, read_mediawiki_space>,
        .read_options = options_of<MediaWikiSettings, read_mediawiki_options>,
        .read = pages_of<MediaWikiSettings, read_mediawiki>,
        .check = check_of<MediaWikiSettings, check_mediawiki>,
    },
    {
        .name = "confluence",
        .title = "Confluence",
        .source = "a Confluence space",
        .keys = CONFLUENCE_KEYS,
        .read_space = space_of<ConfluenceSettings, read_confluence_space>,
        .read_options = no_options,
        .read = pages_of<ConfluenceSettings, read_confluence>,
        .check = check_of<ConfluenceSettings, check_confluence>,
    },
};

const KindKey* key_named(const WikiKind& kind, std::string_view name) {
  for (const KindKey& key : kind.keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// Every kind, in the order of their names.
std::vector<const WikiKind*> kinds_by_name() {
  std::vector<const WikiKind*> kinds;
  for (const WikiKind& kind : KINDS) kinds.push_back(&kind);
  std::sort(kinds.begin(), kinds.end(),
            [](const WikiKind* a, const WikiKind* b) { return a->name < b->name; });
  return kinds;
}

// "a", "a or b", "a, b or c".
FailureText one_of(const std::vector<std::string>& words) {
  FailureText text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

// Every value `kind` may have, in the order of their names, each in
// backquotes.
FailureText kind_names() {
  std::vector<std::string> names;
  for (const WikiKind* kind : kinds_by_name()) names.push_back("`" + std::string(kind->name) + "`");
  return one_of(names);
}

// The titles of the kinds that read `key`.
FailureText titles_reading(std::string_view key) {
  std::vector<std::string> titles;
  for (const WikiKind& kind : KINDS) {
    if (key_named(kind, key) != nullptr) titles.emplace_back(kind.title);
  }
  return one_of(titles);
}

Failure key_of_other_kinds(std::string_view key, const WikiKind& kind) {
  return Failure{"`" + std::string(key) + "` is a setting of " + titles_reading(key) +
                 " corpora; remove it from this " + std::string(kind.title) + " corpus"};
}

}  // namespace

std::span<const WikiKind> wiki_kinds() { return KINDS; }

Result<const WikiKind*> wiki_kind_named(std::string_view name) {
  for (const WikiKind& kind : KINDS) {
    if (kind.name == name) return &kind;
  }
  return Failure{"`kind` is " + quote_for_print(name) + ", and is " + kind_names()};
}

Status refuse_keys_of_other_kinds(const RunFile& run_file, const WikiKind& kind) {
  for (const WikiKind& other : KINDS) {
    for (const KindKey& key : other.keys) {
      if (key_named(kind, key.name) != nullptr) continue;
      TRY_ASSIGN(std::optional<std::string_view> written,
                 text_setting(run_file, key.name, key.example, key.holds));
      if (written) return key_of_other_kinds(key.name, kind);
    }
  }
  return {};
}

std::string kind_sources_help() {
  std::vector<std::string> sources;
  for (const WikiKind& kind : KINDS) sources.emplace_back(kind.source);
  return one_of(sources);
}

std::string kind_names_help() {
  std::vector<std::string> names;
  for (const WikiKind& kind : KINDS) names.emplace_back(kind.name);
  return one_of(names);
}

// A key several kinds read has one entry, its meaning for each kind in the
// order of the kinds' names, apart by ";".
std::vector<SettingHelp> kind_keys_help() {
  std::vector<SettingHelp> help;
  for (const WikiKind& kind : KINDS) {
    for (const KindKey& key : kind.keys) {
      if (std::any_of(help.begin(), help.end(),
                      [&key](const SettingHelp& listed) { return listed.key == key.name; })) {
        continue;
      }
      SettingHelp setting{std::string(key.name), ""};
      for (const WikiKind* reader : kinds_by_name()) {
        const KindKey* own = key_named(*reader, key.name);
        if (own == nullptr) continue;
        if (!setting.meaning.empty()) setting.meaning += ";\n";
        setting.meaning += std::string(reader->title) + ": " + std::string(own->help);
      }
      help.push_back(std::move(setting));
    }
  }
  return help;
}

}  // namespace vornik
