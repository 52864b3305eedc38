/*
 * Runs parse_command_line on literal argument lists and checks both halves of its result: the
 * outcome it returns and the text it writes. Most tests go through parse(), which captures the
 * output, and read errors through failure_of(). Those that need a help callback or a failing
 * stream call parse_command_line directly. Counters inside the callbacks show that the program's
 * lines are made only for the flag that prints them. Run file tests use either a path that does
 * not exist or a small file in the test's temporary directory.
 */
#include "protocol/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/output_capture.h"

namespace vornik {
namespace {

struct Parsed {
  CommandLineOutcome outcome;
  std::string output;
};

// The vector's size becomes argc, so parse({}) stands for a process started without even argv[0].
// No help callback is passed on, which makes "--help" through this helper the page without the
// program's part.
Parsed parse(std::vector<const char*> argv, const VersionLines& lines = {}) {
  // Optional because the outcome is assigned inside the callback; reading it below relies on
  // captured_output having run that callback.
  std::optional<CommandLineOutcome> outcome;
  std::string output = test::captured_output([&](std::FILE* out) {
    outcome = parse_command_line(static_cast<int>(argv.size()), argv.data(), out, lines);
  });
  return Parsed{std::move(*outcome), std::move(output)};
}

// Gives a placeholder when there is no Failure, so a wrong outcome shows up as a text mismatch
// instead of std::get throwing. It can also be streamed after a check of any outcome.
std::string failure_of(const Parsed& parsed) {
  if (const auto* failed = std::get_if<Failure>(&parsed.outcome)) {
    return failed->text;
  }
  return "<no failure>";
}

TEST(ParseCommandLine, InterfaceQuestionPrintsTheProtocol) {
  Parsed parsed = parse({"vornik", "--tarvik-interface"});
  EXPECT_TRUE(std::holds_alternative<InterfacePrinted>(parsed.outcome));
  EXPECT_EQ(parsed.output, "1\n");
}

TEST(ParseCommandLine, VersionPrintsTheProjectVersion) {
  Parsed parsed = parse({"/usr/bin/vornik", "--version"});
  EXPECT_TRUE(std::holds_alternative<InformationPrinted>(parsed.outcome)) << failure_of(parsed);
  std::vector<std::string> lines = test::lines_of(parsed.output);
  // Fatal, because the next check indexes the lines. Without callback lines there are two: the
  // program's and the TOML reader's.
  ASSERT_EQ(lines.size(), 2u) << parsed.output;
  EXPECT_EQ(lines[0], std::string("vornik ") + VORNIK_VERSION);
  EXPECT_EQ(program_version(), VORNIK_VERSION);
  // X.Y.Z: three dot-separated numbers, as Debian and people expect.
  std::string version(program_version());
  int dots = 0;
  for (char c : version) {
    if (c == '.') ++dots;
    EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9')) << version;
  }
  EXPECT_EQ(dots, 2) << version;
}

// The TOML reader's line comes from this library; the program hands in the
// lines of what it links besides, and they are made only for --version.
TEST(ParseCommandLine, VersionListsTheLibrariesAfterTheProgram) {
  int asked = 0;
  VersionLines lines = [&asked] {
    ++asked;
    return std::vector<std::string>{"libcurl 9.9.9", "built-in roots: x"};
  };
  Parsed parsed = parse({"vornik", "--version"}, lines);
  std::vector<std::string> printed = test::lines_of(parsed.output);
  ASSERT_EQ(printed.size(), 4u) << parsed.output;
  EXPECT_EQ(printed[0], std::string("vornik ") + VORNIK_VERSION);
  // Only the major version is pinned, so a newer 3.x reader keeps the test passing.
  EXPECT_TRUE(printed[1].starts_with("toml++ 3.")) << printed[1];
  EXPECT_EQ(printed[2], "libcurl 9.9.9");
  EXPECT_EQ(printed[3], "built-in roots: x");
  EXPECT_TRUE(parsed.output.ends_with("\n"));
  EXPECT_EQ(asked, 1);
  for (const char* flag : {"--help", "--tarvik-interface"}) {
    parse({"vornik", flag}, lines);
  }
  // Still 1: neither of the other flags asked for the lines again.
  EXPECT_EQ(asked, 1);
}

TEST(ParseCommandLine, HelpNamesBothCommandLinesEveryKeyAndTheReference) {
  int asked = 0;
  HelpParts program_help = [&asked] {
    ++asked;
    // "a_long_key_" has 11 letters, which with the indent of 2 makes 13 columns: the longest key
    // that still leaves one space before column 14. The two-line meaning of "colour" tests the
    // indent of further lines.
    return ProgramHelp{"one thing",
                       {{"colour", "red or blue\n(default red)"}, {"a_long_key_", "x"}}};
  };
  std::optional<CommandLineOutcome> outcome;
  const char* argv[] = {"/opt/adapters/vornik", "--help"};
  std::string help = test::captured_output(
      [&](std::FILE* out) { outcome = parse_command_line(2, argv, out, {}, program_help); });
  EXPECT_TRUE(std::holds_alternative<InformationPrinted>(*outcome));
  EXPECT_EQ(asked, 1);
  for (const char* expected :
       {"vornik reads one thing and\nwrites its pages", "usage: vornik --tarvik-interface\n",
        "vornik --tarvik-interface 1 --config FILE\n", "vornik --version | --help",
        // The program's settings between the protocol's, each meaning
        // beside its key and its further lines under it.
        "\n  corpus      the corpus name (required)\n"
        "  colour      red or blue\n"
        "              (default red)\n"
        "  a_long_key_ x\n"
        "  cursor      the cursor of the last mark of an earlier run\n",
        "man 1 vornik", "messages.md"}) {
    // Looks for fragments rather than the whole page, so wording between them may change freely;
    // the settings block is one fragment, which fixes its order and columns.
    EXPECT_NE(help.find(expected), std::string::npos) << expected;
  }
  EXPECT_TRUE(help.ends_with("\n"));
  for (const char* flag : {"--version", "--tarvik-interface"}) {
    const char* other[] = {"vornik", flag};
    test::captured_output(
        [&](std::FILE* out) { parse_command_line(2, other, out, {}, program_help); });
  }
  EXPECT_EQ(asked, 1);
  // Without the program's part, the protocol's keys alone.
  EXPECT_NE(parse({"vornik", "--help"})
                .output.find("  corpus      the corpus name (required)\n"
                             "  cursor      "),
            std::string::npos);
}

// What the program reads may make the first line too wide for a terminal:
// the first sentence is then wrapped within 79 columns, word by word.
TEST(ParseCommandLine, HelpWrapsALongFirstSentence) {
  // The first line would be 85 columns wide with its "and". Up to "wide" it has 74, and a space
  // and "thing)" would make 81, so the break falls there; the second line then ends at 78.
  HelpParts program_help = [] {
    return ProgramHelp{"one wiki (a MediaWiki's api.php, a Confluence space or a wide thing)", {}};
  };
  const char* argv[] = {"vornik", "--help"};
  std::string help = test::captured_output(
      [&](std::FILE* out) { parse_command_line(2, argv, out, {}, program_help); });
  EXPECT_TRUE(help.starts_with(
      "vornik reads one wiki (a MediaWiki's api.php, a Confluence space or a wide\n"
      "thing) and writes its pages on standard output as one-line JSON messages for a\n"
      "content host.\n\n"))
      << help;
}

TEST(ParseCommandLine, AFailedAnswerWriteIsReported) {
  // On Linux, writes to this device fail with ENOSPC, number 28. A short answer may sit in the
  // stream's buffer at first, so the error can appear only at the flush.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  for (const char* flag : {"--version", "--help", "--tarvik-interface"}) {
    const char* argv[] = {"vornik", flag};
    CommandLineOutcome outcome = parse_command_line(2, argv, full);
    const auto* failed = std::get_if<Failure>(&outcome);
    ASSERT_NE(failed, nullptr) << flag;
    EXPECT_EQ(failed->text, "No space left on device (os error 28)") << flag;
    // The stream is shared by the three rounds, so the error flag of one is cleared before the
    // next.
    std::clearerr(full);
  }
  std::fclose(full);
}

TEST(ParseCommandLine, AnyOtherShapeIsAUsageError) {
  const std::string usage =
      "usage: vornik --tarvik-interface [1 --config <file>] (see vornik --help)";
  std::vector<std::vector<const char*>> shapes = {
      {"vornik"},
      {"vornik", "--tarvik-interface", "1"},
      {"vornik", "--Tarvik-Interface"},
      {"vornik", "--tarvik-interface", "1", "--config"},
      {"vornik", "--config", "1", "--tarvik-interface", "f"},
      {"vornik", "--tarvik-interface", "--config", "1", "f"},
      {"vornik", "1", "--tarvik-interface", "--config", "f"},
      {"vornik", "--tarvik-interface", "1", "--config", "f", "extra"},
      // Only "--version" or "--help" alone are answered.
      {"vornik", "-h"},
      {"vornik", "-V"},
      {"vornik", "--Help"},
      {"vornik", "--version", "--help"},
      {"vornik", "--help", "--config", "x"},
      {"vornik", "--version", "1", "--config", "f"},
      {"vornik", "--tarvik-interface", "--version"},
      {"vornik", "--help", "1", "--config", "f"},
      // "--check" only as "--check --config FILE".
      {"vornik", "--check"},
      {"vornik", "--check", "f"},
      {"vornik", "--config", "f", "--check"},
      {"vornik", "--check", "--config", "f", "extra"},
      {"vornik", "--check", "--tarvik-interface", "1", "--config", "f"},
  };
  // These shapes must fail on their form alone: the "f" they name is never opened, and nothing may
  // reach the output.
  for (const auto& argv : shapes) {
    Parsed parsed = parse(argv);
    EXPECT_EQ(failure_of(parsed), usage) << argv.size();
    EXPECT_EQ(parsed.output, "");
  }
}

TEST(ParseCommandLine, ProgramNameInTheUsage) {
  struct Case {
    const char* argv0;
    std::string name;
  } cases[] = {{"/opt/adapters/vornik", "vornik"},
               {"./bin/x", "x"},
               {"/opt/vornik/", "vornik"},
               {"", "adapter"},
               {"/", "adapter"},
               {"/opt/..", "adapter"},
               {nullptr, "adapter"}};
  for (const auto& c : cases) {
    // A null argv0 is replaced in the message, since a null char pointer must not be streamed.
    EXPECT_EQ(program_name(c.argv0), c.name) << (c.argv0 ? c.argv0 : "null");
  }
  // An empty vector gives argc 0, so the fallback name has to reach the usage line as well.
  Parsed parsed = parse({});
  EXPECT_EQ(failure_of(parsed),
            "usage: adapter --tarvik-interface [1 --config <file>] (see adapter --help)");
}

TEST(ParseCommandLine, ProtocolNumberIsCheckedBeforeTheRunFile) {
  // The missing file shows how far the parser came: an error about the file means the protocol was
  // accepted, an error about the protocol means the file was not tried.
  const char* missing = "/nonexistent/run.toml";
  for (const char* accepted : {"1", "1.0", "1.7", "1."}) {
    Parsed parsed = parse({"vornik", "--tarvik-interface", accepted, "--config", missing});
    EXPECT_EQ(failure_of(parsed), "/nonexistent/run.toml: No such file or directory (os error 2)")
        << accepted;
  }
  // "01" and "1 " fail because the comparison is of text, ".1" and "" because nothing stands
  // before the dot.
  for (const char* refused : {"01", "1 ", ".1", "", "2", "2.0"}) {
    Parsed parsed = parse({"vornik", "--tarvik-interface", refused, "--config", missing});
    EXPECT_EQ(failure_of(parsed),
              "asked for protocol " + std::string(refused) + "; this adapter speaks 1");
  }
}

TEST(ParseCommandLine, RunsWithTheLoadedRunFile) {
  std::string path = ::testing::TempDir() + "/cl.toml";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is parsed.
  std::ofstream(path) << "corpus = \"c\"\n";
  Parsed parsed = parse({"vornik", "--tarvik-interface", "1", "--config", path.c_str()});
  // "--check" loads the same run file, and runs nothing.
  Parsed checked = parse({"vornik", "--check", "--config", path.c_str()});
  // Removed before the assertions, so a fatal failure leaves no file behind; the outcomes already
  // hold what was loaded.
  std::filesystem::remove(path);
  ASSERT_TRUE(std::holds_alternative<RunFile>(parsed.outcome)) << failure_of(parsed);
  EXPECT_EQ(std::get<RunFile>(parsed.outcome).corpus, "c");

  ASSERT_TRUE(std::holds_alternative<CheckAsked>(checked.outcome)) << failure_of(checked);
  EXPECT_EQ(std::get<CheckAsked>(checked.outcome).run_file.corpus, "c");
  EXPECT_EQ(checked.output, "");
  Parsed missing = parse({"vornik", "--check", "--config", "/nonexistent/run.toml"});
  EXPECT_EQ(failure_of(missing), "/nonexistent/run.toml: No such file or directory (os error 2)");
}

TEST(ParseCommandLine, ArgumentsMustBeText) {
  // A lone 0xE9 is "é" in Latin-1 but an unfinished sequence in UTF-8. The number 4 is the index
  // in argv, with the program name as 0, and the shape is otherwise valid, so the text check must
  // come before loading.
  Parsed parsed = parse({"vornik", "--tarvik-interface", "1", "--config", "caf\xe9"});
  EXPECT_EQ(failure_of(parsed), "argument 4 is not valid UTF-8 text");
}

}  // namespace
}  // namespace vornik
