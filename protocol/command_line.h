// The two command lines the host uses: "--tarvik-interface" alone asks for
// the protocol number; "--tarvik-interface N --config FILE" runs one corpus.
// For people, "--version" and "--help" alone print the program's version and
// a short help, and "--check --config FILE" asks what a run of FILE would
// do. Every other command line is the usage error.
#ifndef VORNIK_PROTOCOL_COMMAND_LINE_H_
#define VORNIK_PROTOCOL_COMMAND_LINE_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "protocol/run_file.h"

namespace vornik {

inline constexpr std::uint32_t PROTOCOL = 1;
inline constexpr std::string_view INTERFACE_FLAG = "--tarvik-interface";

struct InterfacePrinted {};
// The version or the help has been written; the process ends successfully.
struct InformationPrinted {};
// "--check --config FILE": the run file is loaded, and the program says what
// a run of it would do instead of running it.
struct CheckAsked {
  RunFile run_file;
};
// A failed command line is the program's one failure type, Failure.
using CommandLineOutcome =
    std::variant<RunFile, InterfacePrinted, InformationPrinted, CheckAsked, Failure>;

// The program's version, "X.Y.Z", as the build set it.
std::string_view program_version();

// The lines "--version" prints after the program's own line and the TOML
// reader's (the one library this one links): the versions of what the
// program itself is built with, one line each, without line feeds. Made by
// the program, and asked for only when "--version" is answered.
using VersionLines = std::function<std::vector<std::string>()>;

// "vornik X.Y.Z", "toml++ A.B.C", then the program's lines; each line ends
// in a line feed.
std::string version_text(const VersionLines& program_lines);

// One setting of the run file as "--help" lists it: its key, and what it
// means, whose lines (apart by line feeds) stand beside the key and under
// it, indented to one column.
struct SettingHelp {
  std::string key;
  std::string meaning;
};

// What "--help" says of the program's own part of a run, which this library
// does not know: what it reads (the first sentence is "{program} reads
// {reads} and writes its pages …"), and the settings it reads, listed
// between `corpus` and `cursor` in their order.
struct ProgramHelp {
  std::string reads;
  std::vector<SettingHelp> settings;
};

// Made by the program, and asked for only when "--help" is answered.
using HelpParts = std::function<ProgramHelp()>;

// The help page: both command lines, the run file's keys and where the full
// reference is; each line ends in a line feed. `program_help` empty, the
// page lists `corpus` and `cursor` alone and says it reads one corpus.
std::string help_page(const char* argv0, const HelpParts& program_help);

// Acts on the process's arguments (argv[0] may be missing: argc 0). For the
// interface question, "--version" and "--help" it writes the answer on `out`
// itself; a failed write is a Failure with the system's description.
// A run file is loaded only once the protocol number has been accepted.
// `program_lines` and `program_help` are borrowed for the call; empty,
// "--version" prints the first two lines only, and "--help" the page
// help_page describes for an empty `program_help`.
CommandLineOutcome parse_command_line(int argc, const char* const* argv, std::FILE* out = stdout,
                                      const VersionLines& program_lines = {},
                                      const HelpParts& program_help = {});

// The last component of argv[0], or "adapter" when there is none.
std::string program_name(const char* argv0);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_COMMAND_LINE_H_
