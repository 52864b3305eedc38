// Feeds arbitrary text to the run-file parser. It must never crash (deep
// nesting is refused before the TOML parser runs), and a refusal must name
// the file and be one line, unless it is the TOML parser's framed fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/run_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vornik::Result<vornik::RunFile> run_file = vornik::parse_run_file(text, "f");
  if (run_file.ok()) return 0;
  const std::string& error = run_file.error();
  bool framed = error.starts_with("f: TOML parse error at line ");
  if (!error.starts_with("f: ") || (!framed && error.find('\n') != std::string::npos)) {
    std::fprintf(stderr, "unexpected failure text: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
