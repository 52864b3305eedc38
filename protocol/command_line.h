// The two command lines the host uses: "--tarvik-interface" alone asks for
// the protocol number; "--tarvik-interface N --config FILE" runs one corpus.
// For people, "--version" and "--help" alone print the program's version and
// a short help. Every other command line is the usage error.
#ifndef VORNIK_PROTOCOL_COMMAND_LINE_H_
#define VORNIK_PROTOCOL_COMMAND_LINE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/result.h"
#include "protocol/run_file.h"

namespace vornik {

inline constexpr std::uint32_t PROTOCOL = 1;
inline constexpr std::string_view INTERFACE_FLAG = "--tarvik-interface";

struct InterfacePrinted {};
// The version or the help has been written; the process ends successfully.
struct InformationPrinted {};
// A failed command line is the program's one failure type, Failure.
using CommandLineOutcome =
    std::variant<RunFile, InterfacePrinted, InformationPrinted, Failure>;

// The program's version, "X.Y.Z", as the build set it.
std::string_view program_version();

// Acts on the process's arguments (argv[0] may be missing: argc 0). For the
// interface question, "--version" and "--help" it writes the answer on `out`
// itself; a failed write is a Failure with the system's description.
// A run file is loaded only once the protocol number has been accepted.
CommandLineOutcome parse_command_line(int argc, const char* const* argv,
                                      std::FILE* out = stdout);

// The last component of argv[0], or "adapter" when there is none.
std::string program_name(const char* argv0);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_COMMAND_LINE_H_
