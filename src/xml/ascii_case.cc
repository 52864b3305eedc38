/*
 * Compares markup names byte by byte, folding only ASCII letters and copying nothing; equality is
 * the prefix test on two texts of the same length.
 */
#include "src/xml/ascii_case.h"

namespace vornik {

bool starts_with_ignoring_ascii_case(std::string_view text,
                                     std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (to_ascii_lower(text[i]) != to_ascii_lower(prefix[i])) return false;
  }
  return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

}  // namespace vornik
