// The kinds of wiki vornik reads, in one table (wiki_kinds.cc): for each,
// the value of `kind` that names it, its own run-file keys and what the help
// page says of them, its settings readers and its reader. What depends on
// the kind is made from the table and nowhere else: the refusal of an
// unknown `kind`, the keys the check of misspelt keys knows, the help page's
// lines on kinds and their keys, the refusal of another kind's keys, and
// the read itself. A kind is its folder under src/ and one row.
#ifndef VORNIK_SRC_WIKI_KINDS_H_
#define VORNIK_SRC_WIKI_KINDS_H_

#include <any>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "protocol/command_line.h"
#include "protocol/run_file.h"
#include "src/http/http_client.h"
#include "src/reader/read_item.h"

namespace vornik {

// A run-file key a kind reads besides the common settings
// (wiki_settings.h).
struct KindKey {
  std::string_view name;
  // The value a fix shows when the key, written as another TOML type than
  // text, stands in a corpus of a kind that does not read it
  // (text_setting's `example`).
  std::string_view example;
  // What it means for this kind, as the help page shows it: lines apart by
  // line feeds, the first after the kind's title and a colon, each indented
  // 14 columns and within 79.
  std::string_view help;
  // Whether its text holds a number (text_setting's `holds`).
  SettingText holds = SettingText::words;
};

// One kind of wiki. Its settings are a value of the type its reader takes
// (MediaWikiSettings, ConfluenceSettings, …), held as `corpus` by
// WikiSettings; only the row's own functions look inside it.
struct WikiKind {
  // The value of `kind` that names it, in small letters.
  std::string_view name;
  // How texts name its corpora: "MediaWiki".
  std::string_view title;
  // What it reads, as the help page's first sentence names it: "a
  // MediaWiki's api.php".
  std::string_view source;
  // Its own keys, in the order the help page lists them.
  std::span<const KindKey> keys;
  // Makes the kind's settings at `url` into `corpus` and reads those that
  // come before the token (where to read). Fails with the kind's failure.
  Status (*read_space)(const RunFile& run_file, std::string url, std::any& corpus);
  // Reads the kind's settings that come after the token (how to read) into
  // the `corpus` read_space made. Fails with the kind's failure.
  Status (*read_options)(const RunFile& run_file, std::any& corpus);
  // The kind's reader (read_item.h) over the settings read_space and
  // read_options made; it fails as that reader does. Borrows `client` and
  // `emit` for the call.
  Result<ReadOutcome> (*read)(HttpClient& client, const std::any& corpus,
                              const std::optional<std::string>& cursor, const Emit& emit);
  // What `--check` prints of the corpus: the run's first request made, what
  // a run given `cursor` would read and why, in lines for a person. Fails as
  // that request would fail a run. Borrows `client` for the call.
  Result<std::string> (*check)(HttpClient& client, const std::any& corpus,
                               const std::optional<std::string>& cursor);
};

// Every kind, in the order the help page introduces them.
std::span<const WikiKind> wiki_kinds();

// The kind `name` names (compared as it is: the caller lowers its letters).
// Fails, quoting `name` and naming every kind (in the order of their
// names), when no kind has that name.
// The pointer is to a row of the table, which lives as long as the program.
Result<const WikiKind*> wiki_kind_named(std::string_view name);

// Refuses a key another kind reads and `kind` does not, which would go
// without effect: for the first such key the run file holds (kinds in the
// table's order, each one's keys in theirs), fails with text_setting's
// failure when it is written as another TOML type than text, else naming
// the key, the kinds that read it and `kind`.
Status refuse_keys_of_other_kinds(const RunFile& run_file, const WikiKind& kind);

// The help page's words on kinds: what every kind reads ("a MediaWiki's
// api.php or a Confluence space"), the values of `kind` ("mediawiki or
// confluence"), and every key of a kind's own, each once, in the order the
// table first names them, with its meaning for each kind that reads it (in
// the order of the kinds' names).
std::string kind_sources_help();
std::string kind_names_help();
std::vector<SettingHelp> kind_keys_help();

}  // namespace vornik

#endif  // VORNIK_SRC_WIKI_KINDS_H_
