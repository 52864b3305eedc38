/*
 * Tests how the TOML text of a run file becomes the settings of a wiki corpus, down to the wording
 * of the refusals. The helpers put a `corpus` line before the given text and parse it; settings_of
 * then runs read_wiki_settings, and error_of turns the outcome into one string that tables can
 * compare. Settings that belong to one kind are checked by reading them a second time through a
 * SettingReader built on what run_file_of returns. Tokens come from environment variables, which
 * the tests set in their own process before reading. The last test covers path_beside, which works
 * on plain strings.
 */
#include "src/wiki_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/confluence/confluence_settings.h"
#include "src/mediawiki/mediawiki_settings.h"

namespace vornik {
namespace {

// The `corpus` line has to go in front: the given text may open a table such as `[webhook]`, and
// in TOML a key written after that would belong to the table.
Result<WikiSettings> settings_of(const std::string& toml) {
  Result<RunFile> run_file = parse_run_file("corpus = \"c\"\n" + toml, "f");
  EXPECT_TRUE(run_file.ok()) << run_file.error();
  return read_wiki_settings(*run_file);
}

// Returns the file by value, so it cannot use ASSERT_TRUE, which needs a function returning void.
// On a parse error it records the failure and hands back an empty RunFile, and the calling test
// goes on.
RunFile run_file_of(const std::string& toml) {
  Result<RunFile> run_file = parse_run_file("corpus = \"c\"\n" + toml, "f");
  EXPECT_TRUE(run_file.ok()) << run_file.error();
  return run_file.ok() ? std::move(run_file).value() : RunFile{};
}

// A MediaWiki corpus's own settings as its row's readers read them.
MediaWikiSettings mediawiki_settings_of(const std::string& toml) {
  RunFile run_file = run_file_of(toml);
  SettingReader reader(run_file);
  MediaWikiSettings settings;
  // The space is read before the options, the order in which the table of failures expects their
  // errors.
  Status space = read_mediawiki_space(reader, settings);
  EXPECT_TRUE(space.ok()) << space.error();
  Status options = read_mediawiki_options(reader, settings);
  EXPECT_TRUE(options.ok()) << options.error();
  return settings;
}

// Gives "<ok>" for settings that were accepted, so one EXPECT_EQ covers both outcomes and a row
// that should fail but passes shows up as a plain difference in text.
std::string error_of(const std::string& toml) {
  Result<WikiSettings> settings = settings_of(toml);
  return settings.ok() ? "<ok>" : settings.error();
}

// Rows with two faults pin the order of the checks. For instance `space = "Project"` with `token =
// 1` must report the space, and `maxlag = "0"` with `retries = "x"` must report `maxlag`. Moving a
// check in the reader changes which message such a row gets, even when each check still works
// alone.
TEST(WikiSettings, ChecksRunInOrderAndOnlyTheFirstFailureIsReported) {
  // The last argument makes setenv replace a value that is already there, so the surroundings of
  // the test run cannot change the outcome. The variables stay set for later tests in the same
  // process.
  setenv("VORNIK_TEST_TOKEN", "secret", 1);
  setenv("VORNIK_TEST_LF", "secret\n", 1);
  setenv("VORNIK_TEST_TAB", "sec\tret", 1);
  // The bytes C2 85 are the UTF-8 form of U+0085, a control character outside ASCII. The text is
  // valid UTF-8, so it reaches the check for control characters, and a check that only looked at
  // bytes below 0x20 would miss it.
  setenv("VORNIK_TEST_NEL", "secret\xC2\x85", 1);
  setenv("VORNIK_TEST_EMPTY", "", 1);
  // E9 is a lone Latin-1 letter. In UTF-8 it would begin a three-byte sequence, and here nothing
  // follows it, so the value is not UTF-8 text.
  setenv("VORNIK_TEST_LATIN1", "caf\xe9", 1);
  // Cleared on purpose: a variable of this name inherited from the shell would turn the expected
  // "is not set" into an accepted token.
  unsetenv("VORNIK_TEST_UNSET");
  struct Case {
    // Where a value has the wrong type, the expected fix depends on it: the integer 4 is carried
    // over as `space = "4"`, while the float 4.0 gets the stock example `space = "0"`.
    std::string toml;
    std::string error;
  } cases[] = {
      {"", "this corpus needs a `kind`"},
      // A key taken for a setting comes before every other check.
      {"Kind = \"mediawiki\"\nurl = \"http://w\"",
       "`Kind` is not a setting of vornik; did you mean `kind`?"},
      {"kind = 5\nurl = \"x\"", "this corpus needs a `kind`"},
      {"kind = \"wiki\"", "this corpus needs a `url`"},
      {"kind = \"wiki\"\nurl = \"ftp://x\"",
       "`url` is \"ftp://x\", and is the address of the wiki"},
      {"kind = \"mediawiki\"\nurl = \"///\"", "`url` is \"\", and is the address of the wiki"},
      // An address without its scheme is told so, whatever kind it names.
      {"kind = \"mediawiki\"\nurl = \"127.0.0.1:8750/w\"",
       "`url` is \"127.0.0.1:8750/w\", which lacks its scheme: begin it with `https://` or "
       "`http://`"},
      {"kind = \"wiki\"\nurl = \"wiki.example\"",
       "`url` is \"wiki.example\", which lacks its scheme: begin it with `https://` or `http://`"},
      {"kind = \"mediawiki\"\nurl = \"HTTPS://w\"",
       "`url` is \"HTTPS://w\", and is the address of the wiki"},
      {"kind = \"wiki\"\nurl = \"http://w\"", wiki_kind_named("wiki").error()},
      // A credential in the address is refused without being shown.
      {"kind = \"mediawiki\"\nurl = \"https://bob:hunter2@w/x\"",
       "`url` carries a user name or password. Put the credential in the environment and "
       "write `token = \"env:NAME\"`"},
      {"kind = \" mediawiki\"\nurl = \"http://w\"", wiki_kind_named(" mediawiki").error()},
      {"kind = \"Conflu\\u00c9nce\\t\"\nurl = \"http://w\"",
       wiki_kind_named("conflu\xc3\x89nce\t").error()},
      {"kind = \"confluence\"\nurl = \"http://w\"", "this corpus needs a `space`"},
      // A setting of another type never reads as absent: `space = 3` would
      // otherwise read namespace 0, `token = 1` would read without a credential.
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = 3",
       "`space` is an integer in the run file, and must be text in quotes: write `space = \"3\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nspace = 4\ntoken = 1",
       "`space` is an integer in the run file, and must be text in quotes: write `space = \"4\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nspace = 4.0",
       "`space` is a float in the run file, and must be text in quotes: write `space = \"0\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = 1",
       "`token` is an integer in the run file, and must be text in quotes: write "
       "`token = \"env:NAME\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nuser_agent = true",
       "`user_agent` is a boolean in the run file, and must be text in quotes: write "
       "`user_agent = \"name/1.0 (contact)\"`"},
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nuser_agent = [\"a\"]",
       "`user_agent` is an array in the run file, and must be text in quotes: write "
       "`user_agent = \"name/1.0 (contact)\"`"},
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\ntoken = "
       "\"env:VORNIK_TEST_UNSET\"",
       "`token` is env:VORNIK_TEST_UNSET, and VORNIK_TEST_UNSET is not set in this environment"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:\"",
       "`token` is env:, and  is not set in this environment"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"secret\"",
       "`token` is written into the run file itself. Put it in the environment and "
       "write `token = \"env:NAME\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"\"",
       "`token` is written into the run file itself. Put it in the environment and "
       "write `token = \"env:NAME\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:A=B\"",
       "`token` is env:A=B, and A=B is not set in this environment"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nspace = \"Project\"\ntoken = 1",
       "`space` is \"Project\", and is a MediaWiki namespace number, such as \"0\" for "
       "articles or \"4\" for project pages"},
      // A token that could not go out in a header, nor be pointed at in a
      // text without showing it.
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:VORNIK_TEST_LF\"",
       "`token` names VORNIK_TEST_LF, whose value holds a control character"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:VORNIK_TEST_TAB\"",
       "`token` names VORNIK_TEST_TAB, whose value holds a control character"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:VORNIK_TEST_NEL\"",
       "`token` names VORNIK_TEST_NEL, whose value holds a control character"},
      // Set but empty would read anonymously, as if the credential were
      // there.
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:VORNIK_TEST_EMPTY\"",
       "`token` names VORNIK_TEST_EMPTY, which is set but empty"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\ntoken = \"env:VORNIK_TEST_LATIN1\"",
       "`token` names VORNIK_TEST_LATIN1, whose value is not UTF-8 text"},
      // After the token, the re-render scan's setting: MediaWiki only.
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nrerenders = \"skip\"\nuser_agent = 1",
       "`rerenders` is \"skip\", and is `read` or `ignore`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nrerenders = \"Ignore\"",
       "`rerenders` is \"Ignore\", and is `read` or `ignore`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nrerenders = false",
       "`rerenders` is a boolean in the run file, and must be text in quotes: write "
       "`rerenders = \"ignore\"`"},
      // A switch written as a boolean: the fix keeps what it meant.
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nrerenders = true",
       "`rerenders` is a boolean in the run file, and must be text in quotes: write "
       "`rerenders = \"read\"`"},
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nrerenders = \"read\"",
       "`rerenders` is a setting of MediaWiki corpora; remove it from this Confluence corpus"},
      // `maxlag` after `rerenders`; `retries` after the user agent.
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nmaxlag = \"0\"\nretries = \"x\"",
       "`maxlag` is \"0\", and is a number of seconds from \"1\" to \"60\", such as \"5\" for a "
       "wiki on replicated databases"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nmaxlag = \"61\"",
       "`maxlag` is \"61\", and is a number of seconds from \"1\" to \"60\", such as \"5\" for a "
       "wiki on replicated databases"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nmaxlag = \" 5\"",
       "`maxlag` is \" 5\", and is a number of seconds from \"1\" to \"60\", such as \"5\" for a "
       "wiki on replicated databases"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nmaxlag = 5",
       "`maxlag` is an integer in the run file, and must be text in quotes: write `maxlag = "
       "\"5\"`"},
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nmaxlag = \"5\"\nuser_agent = 1",
       "`maxlag` is a setting of MediaWiki corpora; remove it from this Confluence corpus"},
      // Another kind's key of another type is told to be text first; its
      // fix is the same whatever the boolean.
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nrerenders = true",
       "`rerenders` is a boolean in the run file, and must be text in quotes: write "
       "`rerenders = \"ignore\"`"},
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nmaxlag = 7",
       "`maxlag` is an integer in the run file, and must be text in quotes: write "
       "`maxlag = \"7\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nretries = \"11\"\nca_file = 1",
       "`retries` is \"11\", and is a number of tries from \"0\" to \"10\""},
      {"kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nretries = \"-1\"",
       "`retries` is \"-1\", and is a number of tries from \"0\" to \"10\""},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nretries = \"\"",
       "`retries` is \"\", and is a number of tries from \"0\" to \"10\""},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nretries = 3",
       "`retries` is an integer in the run file, and must be text in quotes: write `retries = "
       "\"3\"`"},
      // `progress` after `retries`, before `ca_file`.
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nretries = \"1\"\nprogress = \"86401\"\nca_file = "
       "1",
       "`progress` is \"86401\", and is the seconds between two progress notes, from \"0\" "
       "(none) to \"86400\""},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nprogress = \"5m\"",
       "`progress` is \"5m\", and is the seconds between two progress notes, from \"0\" "
       "(none) to \"86400\""},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nprogress = 60",
       "`progress` is an integer in the run file, and must be text in quotes: write `progress = "
       "\"60\"`"},
      // `ca_file` comes last; its path is taken from the run file's folder
      // (the run file here is "f", in the working directory).
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nca_file = 1\nuser_agent = 2",
       "`user_agent` is an integer in the run file, and must be text in quotes: write "
       "`user_agent = \"name/1.0 (contact)\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nca_file = [\"ca.pem\"]",
       "`ca_file` is an array in the run file, and must be text in quotes: write "
       "`ca_file = \"company-ca.pem\"`"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nca_file = \"vornik-no-such-ca.pem\"",
       "`ca_file` \"vornik-no-such-ca.pem\": No such file or directory (os error 2)"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nca_file = \"/dev/null\"",
       "`ca_file` \"/dev/null\": is not a regular file"},
      {"kind = \"mediawiki\"\nurl = \"http://w\"\nca_file = \"/\"",
       "`ca_file` \"/\": Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and the TOML text printed with it tells
    // which row failed.
    EXPECT_EQ(error_of(c.toml), c.error) << c.toml;
  }
}

// MediaWiki refuses a namespace that is not a number in a listing, but reads
// every namespace's changes for it: a full and an incremental read would
// read different things, so only a plain number is accepted.
TEST(WikiSettings, MediaWikiSpaceIsANamespaceNumber) {
  // A number has one accepted spelling: "04", "+4" and " 4" are refused although a lenient parser
  // would read 4 from them. "0|2" is refused because it names two namespaces, and the row of
  // twenty nines because it is above 18446744073709551615, the largest 64-bit value.
  struct Case {
    std::string space;
    bool accepted;
  } cases[] = {
      {"0", true},
      {"4", true},
      {"14", true},
      {"3000", true},
      {"", false},
      {"Project", false},
      {"04", false},
      {"-1", false},
      {"+4", false},
      {" 4", false},
      {"4 ", false},
      {"0|2", false},
      {"\u0664", false},  // ARABIC-INDIC DIGIT FOUR
      {"99999999999999999999", false},
  };
  for (const auto& c : cases) {
    std::string error =
        error_of("kind = \"mediawiki\"\nurl = \"http://w\"\nspace = \"" + c.space + "\"");
    if (c.accepted) {
      EXPECT_EQ(error, "<ok>") << c.space;
    } else {
      // rfind with position 0 can only match at the very start, so this is a prefix test. Together
      // with the search below it checks the text on both sides of the quoted value but not the
      // value itself.
      EXPECT_EQ(error.rfind("`space` is \"", 0), 0u) << c.space;
      EXPECT_NE(error.find(", and is a MediaWiki namespace number, such as \"0\" for articles "
                           "or \"4\" for project pages"),
                std::string::npos)
          << error;
    }
  }
}

// Judged by libcurl's parser, whatever the slashes or the scheme's case, and
// before the url's form or the kind is looked at, so that no text quotes it.
TEST(WikiSettings, RefusesEveryUrlCarryingACredential) {
  // One fixed text for all the addresses below. Because the comparison is exact, a message that
  // quoted any part of the address, and with it the password, would fail.
  const std::string refusal =
      "`url` carries a user name or password. Put the credential in the environment and "
      "write `token = \"env:NAME\"`";
  // A user name alone, an empty user name and an empty password all count as a credential. Some
  // rows are also faulty in another way, such as the `ftp` scheme or the space in "bad host", and
  // must still get the refusal rather than a message about the address.
  for (std::string url :
       {"http:///user:pw@127.0.0.1:8080/wiki", "http:////user:pw@127.0.0.1/wiki",
        "http://user@host", "HTTP://u:p@host", "https://:pw@host/", "http://u:@host",
        "http:u:p@host", "ftp://u:p@host", "https://u:p@bad host/", "https://u;auth=x@host/"}) {
    // The kind is unknown too, so an address that slipped past the credential check would end in a
    // different error instead of being accepted unnoticed.
    EXPECT_EQ(error_of("kind = \"not-a-kind\"\nurl = \"" + url + "\""), refusal) << url;
  }
  // An "@" after the authority is part of a path, not a credential.
  EXPECT_EQ(error_of("kind = \"mediawiki\"\nurl = \"https://w/wiki/@home\""), "<ok>");
}

TEST(WikiSettings, AcceptedSettings) {
  setenv("VORNIK_TEST_TOKEN", "secret", 1);
  setenv("VORNIK_TEST_EMPTY", "", 1);
  // The kind is matched without regard to ASCII case, and the address may end in slashes. The user
  // agent must come back with its outer spaces, so trimming it would fail below.
  Result<WikiSettings> mediawiki =
      settings_of("kind = \"MediaWiki\"\nurl = \"https://w/x@y///\"\nuser_agent = \" ua \"");
  ASSERT_TRUE(mediawiki.ok()) << mediawiki.error();
  // The name comes from the kind that was found, not from the run file, which spelt it
  // "MediaWiki".
  EXPECT_EQ(mediawiki->kind->name, "mediawiki");
  EXPECT_TRUE(mediawiki->kind_settings.read);
  EXPECT_EQ(mediawiki->token, std::nullopt);
  EXPECT_EQ(mediawiki->user_agent, " ua ");
  // No `kind` or `url` is needed here, since the two readers called by this helper ask only for
  // MediaWiki's own settings. What comes back are the defaults.
  const MediaWikiSettings wiki = mediawiki_settings_of("");
  EXPECT_EQ(wiki.name_space, "0");
  EXPECT_EQ(wiki.rerenders, Rerenders::read);
  for (const char* value : {"read", "ignore"}) {
    const MediaWikiSettings read =
        mediawiki_settings_of(std::string("space = \"4\"\nrerenders = \"") + value + "\"");
    EXPECT_EQ(read.name_space, "4");
    EXPECT_EQ(read.rerenders, std::string(value) == "read" ? Rerenders::read : Rerenders::ignore);
  }

  Result<WikiSettings> confluence = settings_of(
      "kind = \"confluence\"\nurl = \"http://w\"\nspace = \"K\"\ntoken = "
      "\"env:VORNIK_TEST_TOKEN\"");
  ASSERT_TRUE(confluence.ok()) << confluence.error();
  EXPECT_EQ(confluence->kind->name, "confluence");
  // The space is read again by Confluence's own reader from a file holding just that key, as
  // mediawiki_settings_of does for the other kind.
  RunFile space_file = run_file_of("space = \"K\"");
  SettingReader space_reader(space_file);
  ConfluenceSettings space;
  ASSERT_TRUE(read_confluence_space(space_reader, space).ok());
  EXPECT_EQ(space.space, "K");
  // The token holds the value of the variable, not the `env:` reference from the run file.
  EXPECT_EQ(confluence->token, "secret");
  EXPECT_EQ(confluence->extra_certificates, "");

  // Asking again: 8 extra tries and no maxlag unless set.
  EXPECT_EQ(mediawiki->retries, 8);
  EXPECT_EQ(wiki.maxlag, std::nullopt);
  EXPECT_EQ(confluence->retries, 8);
  // 0 and 10 are the ends of the accepted range; the table of failures has "-1" and "11" just
  // outside it. 0 must also stay 0 and not fall back to the default of 8.
  for (int value : {0, 1, 10}) {
    Result<WikiSettings> tries =
        settings_of("kind = \"confluence\"\nurl = \"http://w\"\nspace = \"K\"\nretries = \"" +
                    std::to_string(value) + "\"");
    ASSERT_TRUE(tries.ok()) << tries.error();
    EXPECT_EQ(tries->retries, value);
  }
  // A progress note every 300 s unless set; "0" for none.
  EXPECT_EQ(mediawiki->progress, std::chrono::seconds(300));
  // 86400 seconds, one day, is the largest interval accepted, and the table of failures refuses
  // 86401. "0" is stored as zero seconds, distinct from the 300 used when the key is absent.
  for (int value : {0, 1, 86400}) {
    Result<WikiSettings> progress = settings_of(
        "kind = \"mediawiki\"\nurl = \"http://w\"\nprogress = \"" + std::to_string(value) + "\"");
    ASSERT_TRUE(progress.ok()) << progress.error();
    EXPECT_EQ(progress->progress, std::chrono::seconds(value));
  }
  // Both ends of the range and a value between them. The first read shows that the whole run file
  // is accepted; the number itself is read through the MediaWiki settings.
  for (int value : {1, 5, 60}) {
    Result<WikiSettings> lag = settings_of("kind = \"mediawiki\"\nurl = \"http://w\"\nmaxlag = \"" +
                                           std::to_string(value) + "\"");
    ASSERT_TRUE(lag.ok()) << lag.error();
    EXPECT_EQ(mediawiki_settings_of("maxlag = \"" + std::to_string(value) + "\"").maxlag, value);
  }
}

// The keys the check of misspelt keys knows are the keys the settings'
// readers ask for, whatever the kind: every key some part of vornik reads
// (the other kinds' keys are asked too, to be refused). A host's own keys
// next to them stay allowed.
TEST(WikiSettings, KnowsEveryKeyItReads) {
  std::vector<std::string_view> known = run_file_keys();
  // These keys are known to the spelling check but are not asked for by the settings' readers, so
  // they have to go before the two lists can be equal.
  for (std::string_view protocol : RUN_FILE_KEYS) {
    known.erase(std::remove(known.begin(), known.end(), protocol), known.end());
  }
  std::sort(known.begin(), known.end());
  for (const WikiKind& kind : wiki_kinds()) {
    std::string toml = "kind = \"" + std::string(kind.name) + "\"\nurl = \"http://w\"\n";
    // Reading stops at the first failure, and keys after it would never be asked for. The file
    // therefore gives every setting listed for the kind a value that should pass. setting_example
    // must return a complete TOML value, with quotes where it is text.
    for (const Setting* setting : kind.settings) {
      toml += std::string(setting->key) + " = " + setting_example(*setting) + "\n";
    }
    RunFile run_file = run_file_of(toml);
    SettingReader reader(run_file);
    Result<WikiSettings> settings = read_wiki_settings(reader);
    ASSERT_TRUE(settings.ok()) << settings.error();
    std::vector<std::string_view> asked = reader.asked();
    std::sort(asked.begin(), asked.end());
    // Equality works in both directions: a key that is read but not known fails, and so does one
    // that is known but that nobody reads. Both lists are sorted first, so the order of asking
    // does not matter.
    EXPECT_EQ(asked, known) << kind.name;
  }
  // Several of these keys lie close to real settings, such as `entries` to `retries`, `maxage` to
  // `maxlag` and `spec` to `space`, and must not be taken for misspellings. A `url` inside a
  // host's own table is left alone as well.
  EXPECT_EQ(error_of("kind = \"confluence\"\nurl = \"http://w\"\nspace = \"S\"\nid = 1\nui = 2\n"
                     "ttl = 3\nuid = 4\nspec = 5\nentries = 6\nmaxage = 7\n"
                     "[webhook]\nurl = \"http://hook\""),
            "<ok>");
  // A setting placed under `[wiki]` is refused by its dotted name. This has to come before the
  // check for a missing `space`, whose message would hide the real mistake.
  EXPECT_EQ(error_of("kind = \"confluence\"\nurl = \"http://w\"\n[wiki]\nspace = \"S\""),
            "`wiki.space` is not a setting of vornik; did you mean `space`?");
}

// The help page lists every key a run file may hold, and fits a terminal's
// width whatever the kinds add to it.
TEST(WikiSettings, HelpListsEveryKeyWithinTheWidth) {
  std::string help = help_page("vornik", settings_help);
  // A copy with line feeds turned into spaces, so that the opening sentence matches wherever it is
  // wrapped. The checks of the layout use the original.
  std::string words = help;
  std::replace(words.begin(), words.end(), '\n', ' ');
  EXPECT_TRUE(words.starts_with("vornik reads one wiki (" + kind_sources_help() + ") and writes"))
      << help;
  EXPECT_NE(help.find("\n  kind        " + kind_names_help() + " (required)\n"), std::string::npos);
  for (std::string_view key : run_file_keys()) {
    // The line feed and two spaces before the key, and the space after it, make this match a whole
    // entry: `url` inside a sentence or at the start of a longer key does not count.
    EXPECT_NE(help.find("\n  " + std::string(key) + " "), std::string::npos) << key;
  }
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find('\n', start);
    // This must stop the test. With npos the last step of the loop would wrap start round to 0,
    // and the loop would begin again without end.
    ASSERT_NE(end, std::string::npos) << "the help ends without a line feed";
    // Counts bytes without the line feed, so 79 leaves one column free on a terminal of 80.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

// The path is joined as text: "../ssl/ca.pem" keeps its "..", an absolute path is returned as it
// is, and a run file named without a folder adds nothing. For "/run.toml" the root slash must
// survive, giving "/ca.pem".
TEST(PathBeside, TakesARelativePathFromTheRunFilesFolder) {
  struct Case {
    const char* run_file;
    const char* path;
    const char* beside;
  } cases[] = {
      {"/etc/vornik/run.toml", "ca.pem", "/etc/vornik/ca.pem"},
      {"/etc/vornik/run.toml", "../ssl/ca.pem", "/etc/vornik/../ssl/ca.pem"},
      {"/etc/vornik/run.toml", "/etc/ssl/ca.pem", "/etc/ssl/ca.pem"},
      {"runs/wiki.toml", "ca.pem", "runs/ca.pem"},
      {"wiki.toml", "ca.pem", "ca.pem"},
      {"/run.toml", "ca.pem", "/ca.pem"},
      {"/etc/vornik/run.toml", "", "/etc/vornik/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_beside(c.run_file, c.path), c.beside) << c.run_file << " " << c.path;
  }
}

}  // namespace
}  // namespace vornik
