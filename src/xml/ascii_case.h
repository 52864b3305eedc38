// ASCII-only case folding for markup names. Only A-Z and a-z are folded, so
// a search that ignores case finds the same byte offsets as a search in a
// lower-cased copy, without making the copy.
#ifndef VORNIK_SRC_XML_ASCII_CASE_H_
#define VORNIK_SRC_XML_ASCII_CASE_H_

#include <cstddef>
#include <string_view>

namespace vornik {

inline char to_ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text starts with prefix, ignoring ASCII case.
inline bool starts_with_ignoring_ascii_case(std::string_view text,
                                            std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (to_ascii_lower(text[i]) != to_ascii_lower(prefix[i])) return false;
  }
  return true;
}

inline bool equals_ignoring_ascii_case(std::string_view a,
                                       std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

}  // namespace vornik

#endif  // VORNIK_SRC_XML_ASCII_CASE_H_
