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
      // A quoted key is shown escaped, on one line.
      {"\"Space\\n\" = 1", "`Space\\n` is not a setting of vornik; did you mean `space`?"},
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
