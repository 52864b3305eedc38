#include "protocol/misspelt_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik {
namespace {

// vornik's keys, with two of at least five letters whose neighbours are
// common host keys (`entries`, `maxage`).
constexpr std::string_view KEYS[] = {"corpus",    "cursor",     "kind",    "url",
                                     "token",     "user_agent", "ca_file", "space",
                                     "rerenders", "retries",    "maxlag"};

std::string error_of(const std::string& toml) {
  Result<RunFile> run_file = parse_run_file("corpus = \"c\"\n" + toml, "f");
  EXPECT_TRUE(run_file.ok()) << run_file.error();
  if (!run_file.ok()) return "<not parsed>";
  Status refused = refuse_misspelt_keys(*run_file, KEYS);
  return refused.ok() ? "<ok>" : refused.error();
}

TEST(MisspeltKeys, TakesAKeyForASettingByCaseSeparatorsOrOneEdit) {
  struct Case {
    std::string key;
    std::optional<std::string_view> setting;
  } cases[] = {
      // Letter case, "-" and "_" set aside: every key, however short.
      {"Space", "space"},
      {"SPACE", "space"},
      {"URL", "url"},
      {"Kind", "kind"},
      {"User-Agent", "user_agent"},
      {"useragent", "user_agent"},
      {"ca-file", "ca_file"},
      {"CaFile", "ca_file"},
      {"Corpus", "corpus"},
      // One edit from a key of five letters or more.
      {"spcae", "space"},   // neighbours swapped
      {"tokne", "token"},   // neighbours swapped
      {"spce", "space"},    // one deleted
      {"spaces", "space"},  // one inserted
      {"tokan", "token"},   // one changed
      {"rerender", "rerenders"},
      {"Re-Renders", "rerenders"},
      {"curser", "cursor"},
      {"user_agnet", "user_agent"},
      {"retires", "retries"},
      {"max_lag", "maxlag"},
      // A host's own keys, and short names near `url` and `kind`.
      {"id", std::nullopt},
      {"ui", std::nullopt},
      {"ttl", std::nullopt},
      {"uid", std::nullopt},
      {"urls", std::nullopt},
      {"kinds", std::nullopt},
      {"scope", std::nullopt},
      {"entries", std::nullopt},
      {"maxage", std::nullopt},
      {"webhook", std::nullopt},
      {"spacey_s", std::nullopt},  // two inserted ("_" set aside)
      {"otkne", std::nullopt},     // two swaps
      // vornik's own keys are not taken for another.
      {"space", std::nullopt},
      {"url", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(taken_for(c.key, KEYS), c.setting) << c.key;
  }
}

TEST(MisspeltKeys, ReadsAKeyAsItLooks) {
  struct Case {
    std::string key;
    std::string read;
  } cases[] = {
      // What shows as nothing is removed, wherever it stands.
      {"spa\u200bce", "space"},
      {"tok\u200ben", "token"},
      {"\u200c\u200d\u200e\u200fspace", "space"},
      {"sp\u2060a\ufeffc\u00ade", "space"},
      // White space is trimmed from both ends, also behind an invisible
      // character, and kept inside.
      {"space\u00a0", "space"},
      {"\u3000space\u2003", "space"},
      {"\t space \u0085", "space"},
      {"space\u00a0\u200b", "space"},
      {"sp ace", "sp ace"},
      // Full-width ASCII, its first and last characters included.
      {"\uff53\uff50\uff41\uff43\uff45", "space"},
      {"\uff35\uff32\uff2c", "URL"},
      {"\uff01\uff5e", "!~"},
      // Every letter of the table, and letters outside it.
      {"\u0430\u0435\u043e\u0440\u0441\u0443\u0445\u0455\u0456\u0458\u04bb\u0501\u051b\u051d",
       "aeopcyxsijhdqw"},
      {"\u0410\u0415\u041e\u0420\u0421\u0423\u0425\u0405\u0406\u0408\u04ba\u0500\u051a\u051c",
       "AEOPCYXSIJHDQW"},
      {"\u03bf\u03bd\u03b1\u03b9\u03ba\u03c4", "ovaikt"},
      {"\u0391\u0392\u0395\u0397\u0399\u039a\u039c\u039d\u039f\u03a1\u03a4\u03a7\u03a5"
       "\u0396",
       "ABEHIKMNOPTXYZ"},
      {"\u0431\u03b2\u00e9", "\u0431\u03b2\u00e9"},  // б, β, é: not in the table
      {"\u0455pace", "space"},
      {"space", "space"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reads_as(c.key), c.read) << c.key;
  }
}

TEST(MisspeltKeys, TakesAKeyThatReadsAsASettingForIt) {
  struct Case {
    std::string key;
    std::optional<std::string_view> setting;
  } cases[] = {
      {"space\u00a0", "space"},
      {"spa\u200bce", "space"},
      {"\u0455pace", "space"},
      {"tok\u200ben", "token"},
      {"\uff55\uff52\uff4c", "url"},  // ｕｒｌ: short, but equal once read
      {"\u039aind", "kind"},          // Greek Κ is in the table...
      {"\u041aind", std::nullopt},    // ...Cyrillic К is not
      {"\u0455p\u0441ae", "space"},   // read, then one swap
      // One edit counts one character, however many bytes it has.
      {"spac\u00e9", "space"},
      {"t\u00f6ken", "token"},
      {"sp\u00e4\u00e7e", std::nullopt},  // two changed
      // A key of another script is a host's own.
      {"\u043f\u0440\u043e\u0431\u0435\u043b", std::nullopt},
      {"\u03c7\u03ce\u03c1\u03bf\u03c2", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(taken_for(c.key, KEYS), c.setting) << c.key;
  }
}

TEST(MisspeltKeys, RefusesTopLevelKeysAndTablesHoldingAMissingSetting) {
  struct Case {
    std::string toml;
    std::string error;
  } cases[] = {
      {"kind = \"mediawiki\"\nspcae = \"4\"",
       "`spcae` is not a setting of vornik; did you mean `space`?"},
      {"Space = 4", "`Space` is not a setting of vornik; did you mean `space`?"},
      {"tokne = \"env:T\"", "`tokne` is not a setting of vornik; did you mean `token`?"},
      {"[Space]\nname = \"x\"", "`Space` is not a setting of vornik; did you mean `space`?"},
      // A key that is not bare is shown as TOML writes it, on one line, with
      // every character outside printable ASCII escaped.
      {"\"Space\\n\" = 1", "`\"Space\\u000A\"` is not a setting of vornik; did you mean `space`?"},
      {"\"space\\u00a0\" = \"4\"",
       "`\"space\\u00A0\"` is not a setting of vornik; did you mean `space`?"},
      {"\"spa\\u200bce\" = \"4\"",
       "`\"spa\\u200Bce\"` is not a setting of vornik; did you mean `space`?"},
      {"\"\\u0455pace\" = \"4\"",
       "`\"\\u0455pace\"` is not a setting of vornik; did you mean `space`?"},
      {"\"tok\\u200ben\" = \"env:T\"",
       "`\"tok\\u200Ben\"` is not a setting of vornik; did you mean `token`?"},
      {"\"\\\"space\" = 1", "`\"\\\"space\"` is not a setting of vornik; did you mean `space`?"},
      {"[wiki]\n\"spa\\u200bce\" = \"4\"",
       "`wiki.\"spa\\u200Bce\"` is not a setting of vornik; did you mean `space`?"},
      {"[\"h\\u00f6st\"]\n\"\\u0455pace\" = \"4\"",
       "`\"h\\u00F6st\".\"\\u0455pace\"` is not a setting of vornik; did you mean `space`?"},
      // A key of another script that reads as no setting is the host's own.
      {"\"\\u043f\\u0440\\u043e\\u0431\\u0435\\u043b\" = 1", "<ok>"},
      // A table is the host's own, unless it holds a setting missing at the
      // top level.
      {"url = \"http://w\"\n[wiki]\nspace = \"4\"",
       "`wiki.space` is not a setting of vornik; did you mean `space`?"},
      {"[wiki]\nSpace = \"4\"", "`wiki.Space` is not a setting of vornik; did you mean `space`?"},
      {"[a.b]\ntoken = \"env:T\"", "`a.b.token` is not a setting of vornik; did you mean `token`?"},
      {"[[hooks]]\nname = \"x\"\n[[hooks]]\ntoken = \"env:T\"",
       "`hooks.token` is not a setting of vornik; did you mean `token`?"},
      {"wiki = { space = \"4\" }",
       "`wiki.space` is not a setting of vornik; did you mean `space`?"},
      {"[host]\ncursor = \"2024-01-01T00:00:00Z\"",
       "`host.cursor` is not a setting of vornik; did you mean `cursor`?"},
      // Top-level keys first, whatever their order in the file.
      {"aaa = { space = \"4\" }\nspcae = \"4\"",
       "`spcae` is not a setting of vornik; did you mean `space`?"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nspace = \"4\"\nid = 7\nui = \"dark\"\nttl = 60\n"
       "uid = 1000\nscope = \"v2\"\nentries = 3\nmaxage = 30\n"
       "[webhook]\nurl = \"http://hook\"\nspace = \"x\"\nid = 1\n[host]\ncorpus = \"other\"",
       "<ok>"},
      {"cursor = \"c\"\n[host]\ncursor = \"saved\"", "<ok>"},
      {"[[hooks]]\nname = \"x\"\nlist = [1, 2]", "<ok>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(c.toml), c.error) << c.toml;
  }
}

}  // namespace
}  // namespace vornik
