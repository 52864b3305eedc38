# Writes a C++ source holding the PEM text of every certificate file given,
# as a byte array, so the program carries its own set of trusted roots.
# Run in script mode: cmake -DOUTPUT=<file.cc> -DINPUTS=<a.crt;b.crt;...> -P this
# The bytes are written as hex numbers rather than a string literal because a
# literal of this size exceeds the length compilers are required to accept.
if(NOT OUTPUT)
  message(FATAL_ERROR "OUTPUT not given")
endif()
list(SORT INPUTS)
set(hex "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" content HEX)
  string(APPEND hex "${content}")
  # Keep certificates apart even when a file lacks its final line feed.
  string(APPEND hex "0a")
endforeach()
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the one long line into lines of 24 bytes.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from the Mozilla root certificates; do not edit.
#include \"src/http/root_certificates.h\"

namespace vornik {
namespace {
const char ROOTS[${byte_count}] = {
${bytes}
};
}  // namespace

std::string_view builtin_root_certificates() {
  return std::string_view(ROOTS, sizeof ROOTS);
}

}  // namespace vornik
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
