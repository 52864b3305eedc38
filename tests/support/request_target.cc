/*
 * Splits a request target at its first "?" and cuts the query into pairs, decoding names and
 * values only after the cuts, so that an encoded "&" or "=" stays part of its text. Lookups then
 * scan the decoded pairs in order.
 */
#include "tests/support/request_target.h"

namespace vornik::test {

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%" or "%4" is copied as it is. "%41"
    // gives 4 * 16 + 1 = 65, "A". Output is not scanned again: "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

namespace {

// A query's name or value as servers read it: "+" is a space.
std::string query_decode(std::string_view text) {
  // The plus signs go first, or a decoded "%2B" would turn into a space too: "a+b%2Bc" gives "a
  // b+c".
  std::string plus_as_space(text);
  for (char& c : plus_as_space) {
    if (c == '+') c = ' ';
  }
  return percent_decode(plus_as_space);
}

}  // namespace

std::optional<std::string> RequestTarget::find(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string RequestTarget::value(std::string_view name, std::string_view fallback) const {
  std::optional<std::string> found = find(name);
  return found ? *found : std::string(fallback);
}

RequestTarget parse_request_target(std::string_view target) {
  RequestTarget parsed;
  parsed.target = std::string(target);
  std::size_t question = target.find('?');
  parsed.path = std::string(target.substr(0, question));
  if (question == std::string_view::npos) return parsed;
  std::string_view query = target.substr(question + 1);
  // An "&" at the end adds nothing, but an empty pair between two of them adds a parameter with an
  // empty name and value.
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    std::size_t eq = pair.find('=');
    std::string value =
        eq == std::string_view::npos ? std::string() : query_decode(pair.substr(eq + 1));
    parsed.parameters.emplace_back(query_decode(pair.substr(0, eq)), std::move(value));
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return parsed;
}

}  // namespace vornik::test
