#include "protocol/command_line.h"

#include <cerrno>

#include "protocol/os_error.h"
#include "protocol/utf8_validity.h"

namespace vornik {
namespace {

std::string usage_text(const char* argv0) {
  return "usage: " + program_name(argv0) + " " + std::string(INTERFACE_FLAG) +
         " [" + std::to_string(PROTOCOL) + " --config <file>]";
}

bool protocol_accepted(std::string_view asked) {
  return asked.substr(0, asked.find('.')) == std::to_string(PROTOCOL);
}

}  // namespace

std::string program_name(const char* argv0) {
  if (argv0 == nullptr) return "adapter";
  std::string_view path(argv0);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  std::string_view last =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "..") return "adapter";
  return std::string(last);
}

CommandLineOutcome parse_command_line(int argc, const char* const* argv,
                                      std::FILE* out) {
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    if (!is_valid_utf8(args.back())) {
      return CommandLineFailed{"argument " + std::to_string(i) +
                               " is not valid UTF-8 text"};
    }
  }

  if (args.size() == 1 && args[0] == INTERFACE_FLAG) {
    std::string answer = std::to_string(PROTOCOL) + "\n";
    errno = 0;
    if (std::fputs(answer.c_str(), out) < 0 || std::fflush(out) != 0) {
      return CommandLineFailed{describe_os_error(errno != 0 ? errno : EIO)};
    }
    return InterfacePrinted{};
  }
  if (args.size() == 4 && args[0] == INTERFACE_FLAG && args[2] == "--config") {
    if (!protocol_accepted(args[1])) {
      return CommandLineFailed{"asked for protocol " + std::string(args[1]) +
                               "; this adapter speaks " +
                               std::to_string(PROTOCOL)};
    }
    Result<RunFile> run_file = load_run_file(args[3]);
    if (!run_file.ok()) return CommandLineFailed{run_file.error()};
    return std::move(run_file).value();
  }
  return CommandLineFailed{usage_text(argv0)};
}

}  // namespace vornik

