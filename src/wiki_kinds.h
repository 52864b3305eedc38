// The kinds of wiki vornik reads, in one table (wiki_kinds.cc): for each,
// the value of `kind` that names it, its own run-file keys and what the help
// page says of them, where its API stands, its settings readers and its
// reader. What depends on
// the kind is made from the table and nowhere else: the refusal of an
// unknown `kind`, the keys the check of misspelt keys knows, the help page's
// lines on kinds and their keys, the refusal of another kind's keys, and
// the read itself. A kind is its folder under src/ and one row.
#ifndef VORNIK_SRC_WIKI_KINDS_H_
#define VORNIK_SRC_WIKI_KINDS_H_

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "protocol/command_line.h"
#include "protocol/run_file.h"
#include "protocol/setting.h"
#include "src/http/http_client.h"
#include "src/reader/read_item.h"

namespace vornik {

// A kind's settings, read and typed inside, bound to its reader: the core
// reads by them without knowing their type.
struct KindSettings {
  // The kind's reader (read_item.h) over the settings; it fails as that
  // reader does. Borrows `client` and `emit` for the call.
  std::function<Result<ReadOutcome>(HttpClient& client, const std::optional<std::string>& cursor,
                                    const Emit& emit)>
      read;
  // What `--check` prints of the corpus: the run's first request made, what
  // a run given `cursor` would read and why, in lines for a person. Fails as
  // that request would fail a run. Borrows `client` for the call.
  std::function<Result<std::string>(HttpClient& client, const std::optional<std::string>& cursor)>
      check;
};

// What reads a kind's settings that come after the token (how to read) and
// binds them, with those read before it, to the kind's reader. Fails with
// the kind's failure.
using ReadKindOptions = std::function<Result<KindSettings>(SettingReader& reader)>;

// One kind of wiki.
struct WikiKind {
  // The value of `kind` that names it, in small letters.
  std::string_view name;
  // How texts name its corpora: "MediaWiki".
  std::string_view title;
  // What it reads, as the help page's first sentence names it: "a
  // MediaWiki's api.php".
  std::string_view source;
  // Where its API stands beside `url`, as the remedy for a web page
  // answered where JSON was expected names it: "the folder that holds
  // api.php".
  std::string_view api_place;
  // Its own settings, declared in its settings header, in the order the
  // help page lists them: its settings readers read these and no others.
  std::span<const Setting* const> settings;
  // Makes the kind's settings at `url` and reads those that come before the
  // token (where to read); gives what reads the rest. Fails with the kind's
  // failure.
  Result<ReadKindOptions> (*read_space)(SettingReader& reader, std::string url);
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
Status refuse_keys_of_other_kinds(SettingReader& reader, const WikiKind& kind);

// Where every kind's API stands, as the remedy for a web page names them:
// "MediaWiki: the folder that holds api.php; Confluence: …".
std::string kind_api_places();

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
