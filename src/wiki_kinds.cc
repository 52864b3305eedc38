/*
 * Holds one constant row per kind of wiki and derives from those rows the lookups, refusals and
 * help texts that depend on the kind. A row's `read_space` is an instance of `settings_of`, which
 * reads settings in two stages and ends in callables that hide the kind's settings type. Other
 * functions walk `KINDS` in its own order, or through `kinds_by_name` where the text is to be
 * alphabetical. Nothing here changes after start-up, so pointers and spans to the rows stay valid
 * for the whole run.
 */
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
#include "src/reader/request_failure_text.h"

namespace vornik {
namespace {

// A kind's settings readers and reader over its own settings type, bound
// together by the row: the settings live in the callables they return.

// For a kind without settings after the token.
template <typename Settings>
Status no_options(SettingReader&, Settings&) {
  // Success with the settings untouched, so the second stage of such a kind goes straight on to
  // binding its reader.
  return {};
}

// The kind's functions are template arguments, not captured values, so each instance is a plain
// function whose address fits `WikiKind::read_space` in a constexpr table.
template <typename Settings, Status (*read_kind_space)(SettingReader&, Settings&),
          Status (*read_kind_options)(SettingReader&, Settings&),
          Result<ReadOutcome> (*read_kind)(WikiRequests&, const Settings&,
                                           const std::optional<std::string>&, const Emit&),
          Result<std::string> (*check_kind)(WikiRequests&, const Settings&,
                                            const std::optional<std::string>&)>
Result<ReadKindOptions> settings_of(SettingReader& reader, std::string url) {
  Settings space;
  space.url = std::move(url);
  TRY(read_kind_space(reader, space));
  // The first stage ends here, with `space` copied into the callable, because the caller resolves
  // the token before it asks for the remaining settings.
  return ReadKindOptions([space](SettingReader& options_reader) -> Result<KindSettings> {
    // A capture is const in this lambda, so the options are read into a fresh copy; a second call
    // would again start from the space settings alone.
    Settings settings = space;
    TRY(read_kind_options(options_reader, settings));
    return KindSettings{
        [settings](HttpClient& client, const std::optional<std::string>& cursor, const Emit& emit) {
          // Told before the request is made, and with the places of all kinds rather than this
          // one's, as the url may belong to a wiki of another kind.
          tell_api_places(kind_api_places());
          return read_kind(client, settings, cursor, emit);
        },
        [settings](HttpClient& client, const std::optional<std::string>& cursor) {
          tell_api_places(kind_api_places());
          return check_kind(client, settings, cursor);
        }};
  });
}

// The table. A kind's settings are declared in its settings header.

constexpr WikiKind KINDS[] = {
    {
        .name = "mediawiki",
        .title = "MediaWiki",
        .source = "a MediaWiki's api.php",
        .api_place = "the folder that holds api.php",
        .settings = MEDIAWIKI_SETTINGS,
        .read_space = settings_of<MediaWikiSettings, read_mediawiki_space, read_mediawiki_options,
                                  read_mediawiki, check_mediawiki>,
    },
    {
        .name = "confluence",
        .title = "Confluence",
        .source = "a Confluence space",
        .api_place = "the address before /rest",
        .settings = CONFLUENCE_SETTINGS,
        .read_space =
            settings_of<ConfluenceSettings, read_confluence_space, no_options<ConfluenceSettings>,
                        read_confluence, check_confluence>,
    },
};

// Compares the key's text, not the address of its declaration: two kinds may each declare `space`
// with their own help and still count as reading the same key. Null means that the kind does not
// read it.
const Setting* key_named(const WikiKind& kind, std::string_view name) {
  for (const Setting* setting : kind.settings) {
    if (setting->key == name) return setting;
  }
  return nullptr;
}

// Every kind, in the order of their names.
std::vector<const WikiKind*> kinds_by_name() {
  std::vector<const WikiKind*> kinds;
  for (const WikiKind& kind : KINDS) kinds.push_back(&kind);
  // Sorts pointers, so the table keeps its order: `confluence` comes before `mediawiki` here,
  // though its row is second.
  std::sort(kinds.begin(), kinds.end(),
            [](const WikiKind* a, const WikiKind* b) { return a->name < b->name; });
  return kinds;
}

// "a", "a or b", "a, b or c".
FailureText one_of(const std::vector<std::string>& words) {
  FailureText text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // With three words, i = 1 puts ", " and i = 2, the last, puts " or ". One word stands alone,
    // and no words give an empty text.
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
    // Titles follow the table's order, not the alphabet: `space` gives "MediaWiki or Confluence".
    if (key_named(kind, key) != nullptr) titles.emplace_back(kind.title);
  }
  return one_of(titles);
}

// Expects a key that `kind` lacks and some other row declares; otherwise the list of titles would
// be empty or would name `kind` itself.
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

Status refuse_keys_of_other_kinds(SettingReader& reader, const WikiKind& kind) {
  for (const WikiKind& other : KINDS) {
    for (const Setting* setting : other.settings) {
      // Passes over shared keys such as `space`, and with them the whole row of `kind` itself, so
      // that row needs no test of its own.
      if (key_named(kind, setting->key) != nullptr) continue;
      // An absent key gives no value and the search goes on; a value of the wrong type returns
      // from here with the reader's own failure.
      TRY_ASSIGN(std::optional<std::string_view> written, reader.text(*setting));
      if (written) return key_of_other_kinds(setting->key, kind);
    }
  }
  return {};
}

std::string kind_api_places() {
  std::string places;
  for (const WikiKind& kind : KINDS) {
    if (!places.empty()) places += "; ";
    places += std::string(kind.title) + ": " + std::string(kind.api_place);
  }
  return places;
}

std::string kind_sources_help() {
  std::vector<std::string> sources;
  for (const WikiKind& kind : KINDS) sources.emplace_back(kind.source);
  return one_of(sources);
}

// Bare names in the table's order, unlike `kind_names`, which sorts them and adds backquotes for
// failure texts.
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
    for (const Setting* key : kind.settings) {
      // The entry made when a key is first met already holds the meaning for every kind, so later
      // rows that declare the key add nothing.
      if (std::any_of(help.begin(), help.end(),
                      [key](const SettingHelp& listed) { return listed.key == key->key; })) {
        continue;
      }
      SettingHelp setting{std::string(key->key), ""};
      // Starts again from all kinds, not from the row at hand: `space` is first met in MediaWiki's
      // row, yet its meaning opens with Confluence's line.
      for (const WikiKind* reader : kinds_by_name()) {
        const Setting* own = key_named(*reader, key->key);
        if (own == nullptr) continue;
        if (!setting.meaning.empty()) setting.meaning += ";\n";
        setting.meaning += std::string(reader->title) + ": " + setting_help(*own);
      }
      help.push_back(std::move(setting));
    }
  }
  return help;
}

}  // namespace vornik
