// Decoding a query value of a request target, as the fake wikis read the
// requests the program sends them. Returns a string of its own.
#ifndef VORNIK_TESTS_SUPPORT_PERCENT_DECODE_H_
#define VORNIK_TESTS_SUPPORT_PERCENT_DECODE_H_

#include <string>
#include <string_view>

namespace vornik::testing {

// Decodes %XX sequences (and nothing else, not even "+") of a query value; a
// "%" without two hex digits after it stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace vornik::testing

#endif  // VORNIK_TESTS_SUPPORT_PERCENT_DECODE_H_
