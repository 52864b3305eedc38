/*
 * Turns the process's arguments into one CommandLineOutcome by comparing their count and fixed
 * positions with the accepted shapes; whatever matches none of them falls through to the usage
 * failure. The arguments are checked as UTF-8 first, so later messages can quote them. The
 * builders of the version, help and usage texts only return strings, and print_answer alone writes
 * to the stream, which gives a failed write one path to a Failure. The shapes that name a run file
 * print nothing and hand back its loaded contents.
 */
#include "protocol/command_line.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "base/os/os_error.h"
#include "base/text/utf8.h"

#ifndef VORNIK_VERSION
#error "the build defines VORNIK_VERSION from the project's version"
#endif

namespace vornik {
namespace {

FailureText usage_text(const char* argv0) {
  return "usage: " + program_name(argv0) + " " + std::string(INTERFACE_FLAG) + " [" +
         std::to_string(PROTOCOL) + " --config <file>] (see " + program_name(argv0) + " --help)";
}

// Where the meaning of a setting begins on the help page: after
// "  user_agent  ".
constexpr std::size_t MEANING_COLUMN = 14;

// "  {key}  {meaning}", each further line of the meaning indented to the
// same column.
std::string setting_lines(std::string_view key, std::string_view meaning) {
  std::string indent = "  " + std::string(key);
  // Pads to column 14 but keeps at least one space after the key. "corpus" takes 8 columns with
  // its indent and gets 6 spaces; a key of 12 letters takes 14, so its first line starts at column
  // 15 while further lines stay at 14.
  indent.resize(std::max(MEANING_COLUMN, indent.size() + 1), ' ');
  std::string lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = meaning.find('\n', start);
    lines += indent;
    // On the last line `end` is npos, and substr cuts the oversized count to what remains. An
    // empty meaning still gives one line, the padded key.
    lines += meaning.substr(start, end - start);
    lines += '\n';
    if (end == std::string_view::npos) return lines;
    start = end + 1;
    indent.assign(MEANING_COLUMN, ' ');
  }
}

// Writes the whole answer and flushes it, so that a failed write is seen.
std::optional<Failure> print_answer(std::FILE* out, const std::string& answer) {
  // Cleared so that a stale errno is not reported; if the failure sets none, EIO stands in.
  errno = 0;
  if (std::fputs(answer.c_str(), out) < 0 || std::fflush(out) != 0) {
    return Failure{describe_os_error(errno != 0 ? errno : EIO)};
  }
  return std::nullopt;
}

// Only the text before the first "." counts, compared as text and not as a number: "1.7" and "1."
// give "1" and pass, "01" and ".1" do not.
bool protocol_accepted(std::string_view asked) {
  return asked.substr(0, asked.find('.')) == std::to_string(PROTOCOL);
}

}  // namespace

std::string program_name(const char* argv0) {
  if (argv0 == nullptr) return "adapter";
  std::string_view path(argv0);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // "/" has become empty by now and "/opt/.." ends in "..", neither of which names a program.
  if (last.empty() || last == "..") return "adapter";
  return std::string(last);
}

std::string_view program_version() { return VORNIK_VERSION; }

std::string version_text(const VersionLines& program_lines) {
  std::string text = "vornik " + std::string(program_version()) + "\n";
  text += "toml++ " + toml_reader_version() + "\n";
  // Calling an empty std::function throws, hence the test.
  if (program_lines) {
    for (const std::string& line : program_lines()) text += line + "\n";
  }
  return text;
}

namespace {

// The help page's widest line.
constexpr std::size_t HELP_COLUMNS = 79;

// The first sentence of the help page, "{name} reads {reads} and writes its
// pages …": its usual three lines when the first fits the page's width,
// else its words wrapped within that width.
std::string what_it_reads(const std::string& name, const std::string& reads) {
  // The "and" belongs to the width test because the usual first line breaks right after it.
  const std::string first = name + " reads " + reads + " and";
  const std::string rest =
      "writes its pages on standard output as one-line JSON messages for a\ncontent host.\n";
  if (first.size() <= HELP_COLUMNS) return first + "\n" + rest;
  std::string words = first + " " + rest;
  // The closing line feed becomes a space too; it ends the last word, `start` then reaches the
  // end, and the return adds the line feed back.
  std::replace(words.begin(), words.end(), '\n', ' ');
  std::string text;
  std::size_t line = 0;  // the length of the line being filled
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::size_t word = end - start;
    // The 1 is the space before the word. With `line` at 0 no break is made, so a word wider than
    // the page stands on a line of its own without an empty line before it.
    if (line > 0 && line + 1 + word > HELP_COLUMNS) {
      text += "\n";
      line = 0;
    } else if (line > 0) {
      text += " ";
      ++line;
    }
    text.append(words, start, word);
    line += word;
    start = end + 1;
  }
  return text + "\n";
}

}  // namespace

std::string help_page(const char* argv0, const HelpParts& program_help) {
  const ProgramHelp program = program_help ? program_help() : ProgramHelp{"one corpus", {}};
  const std::string name = program_name(argv0);
  const std::string flag(INTERFACE_FLAG);
  const std::string protocol = std::to_string(PROTOCOL);
  // One line of the page per line of source.
  // clang-format off
  std::string page =
      what_it_reads(name, program.reads) +
      "\n"
      "usage: " + name + " " + flag + "\n"
      "         print the protocol number (" + protocol + ") and exit\n"
      "       " + name + " " + flag + " " + protocol + " --config FILE\n"
      "         read the corpus the run file FILE describes\n"
      "       " + name + " --check --config FILE\n"
      "         make the run's first request and say what a run would read\n"
      "       " + name + " --version | --help\n"
      "\n"
      "The run file is TOML; every key is a top-level string:\n";
  // clang-format on
  page += setting_lines("corpus", "the corpus name (required)");
  for (const SettingHelp& setting : program.settings) {
    page += setting_lines(setting.key, setting.meaning);
  }
  page += setting_lines("cursor", "the cursor of the last mark of an earlier run");
  // clang-format off
  page += "\n"
          "Full reference: man 1 vornik. Every text on standard error, with its\n"
          "cause and remedy: messages.md in vornik's documentation folder\n"
          "(share/doc/vornik).\n";
  // clang-format on
  return page;
}

CommandLineOutcome parse_command_line(int argc, const char* const* argv, std::FILE* out,
                                      const VersionLines& program_lines,
                                      const HelpParts& program_help) {
  // With argc 0, argv[0] is not read; program_name turns the null into "adapter".
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  // Views into argv, not copies, so argv must outlive their use.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    if (!is_valid_utf8(args.back())) {
      return Failure{"argument " + std::to_string(i) + " is not valid UTF-8 text"};
    }
  }

  if (args.size() == 1 && args[0] == INTERFACE_FLAG) {
    if (auto failed = print_answer(out, std::to_string(PROTOCOL) + "\n")) {
      return *failed;
    }
    return InterfacePrinted{};
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "--help")) {
    // Only the chosen branch is evaluated, so the other answer's callback is not called.
    std::string answer =
        args[0] == "--version" ? version_text(program_lines) : help_page(argv0, program_help);
    if (auto failed = print_answer(out, answer)) return *failed;
    return InformationPrinted{};
  }
  if (args.size() == 4 && args[0] == INTERFACE_FLAG && args[2] == "--config") {
    // Tested before the file is touched, so a host with another protocol hears of that and not of
    // a run file it may have written differently.
    if (!protocol_accepted(args[1])) {
      return Failure{"asked for protocol " + std::string(args[1]) + "; this adapter speaks " +
                     std::to_string(PROTOCOL)};
    }
    TRY_ASSIGN(RunFile run_file, load_run_file(args[3]));
    return run_file;
  }
  if (args.size() == 3 && args[0] == "--check" && args[1] == "--config") {
    TRY_ASSIGN(RunFile run_file, load_run_file(args[2]));
    return CheckAsked{std::move(run_file)};
  }
  return Failure{usage_text(argv0)};
}

}  // namespace vornik
