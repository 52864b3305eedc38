// The test's own model of how a text may be written and read back: how a
// fake wiki writes a credential it echoes (HTML character references of
// each kind, percent escapes, JSON escapes, Base64 and its variants, one
// inside another), and every way a reader of the program's output may
// decode what it reads. Written apart from the program's decoders, so that
// the property it checks does not rest on them.
#ifndef VORNIK_TESTS_REDACTION_WRITTEN_FORMS_H_
#define VORNIK_TESTS_REDACTION_WRITTEN_FORMS_H_

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::test {

enum class Writing {
  plain,
  // Each character as it is, or as a named, decimal or hexadecimal
  // reference (any case of x and of hex, leading zeros, ";" left out where
  // a reader still ends the reference); "&" never as it is.
  html_references,
  // Each character as it is (never "%") or %HH in either case of hex.
  percent,
  // percent, with a space as "+" ("+" itself always %2B).
  percent_plus,
  // Each character as it is or as \u00XX in either case; "\" and `"`
  // always escaped, "/" escaped or not.
  json_escapes,
  // The Base64 of the text behind 0 to 15 other bytes and before a line
  // break or none, in the standard or the URL-safe alphabet, padded or not.
  base64,
  WRITINGS,
};

const char* writing_name(Writing writing);

// `text` written as `writing` says, every choice made by `random`: a
// generator seeded alike makes the same choices for another text of the
// same length and the same characters' classes.
std::string written(std::string_view text, Writing writing, std::mt19937_64& random);

// Every text a reader may take `text` for: as it is; decoded by one or two
// of HTML references, percent escapes (with and without "+" as a space)
// and backslash escapes; and each of those with every run of Base64
// characters decoded, in either alphabet, from each of its first four
// characters.
std::set<std::string> readings(std::string_view text);

// The runs of four consecutive characters of `secret` that some reading
// holds.
std::set<std::string> windows_shown(const std::set<std::string>& readings, std::string_view secret);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_REDACTION_WRITTEN_FORMS_H_
