#include "src/confluence/confluence_asked.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "base/json/json_path.h"
#include "base/text/ascii.h"
#include "base/text/redaction.h"

namespace vornik {
namespace {

// The members whose value decides which content a request lists.
constexpr std::array<std::string_view, 3> CHOOSING_MEMBERS = {"spaceKey", "type", "cql"};

// How a space names itself in a result that does not expand it.
constexpr std::string_view SPACE_LINK = "/rest/api/space/";

// Shown quoted texts are cut here, as every quoted text of a wiki is.
constexpr std::size_t SHOWN_CHARACTERS = 200;

bool is_choosing(std::string_view name) {
  for (std::string_view choosing : CHOOSING_MEMBERS) {
    if (name == choosing) return true;
  }
  return false;
}

// A query's name or value as a server reads it: each "%XX" the byte it
// encodes, and with `plus_is_space` (in a query, not in a path) "+" a space.
std::string decoded(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
               hex_digit_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool same_value(std::string_view name, std::string_view a, std::string_view b) {
  // Confluence finds a space by its key in any letter case, and may write
  // the key of a link as it stores it.
  if (name == "spaceKey") return equals_ignoring_ascii_case(a, b);
  return a == b;
}

const std::string* first_value(const std::vector<QueryMember>& members, std::string_view name) {
  for (const QueryMember& m : members) {
    if (m.name == name) return &m.value;
  }
  return nullptr;
}

std::string shown(std::string_view text, const std::vector<std::string>& secrets) {
  return "\"" + redacted_for_print(text, secrets, SHOWN_CHARACTERS) + "\"";
}

Failure asks_for_other_content(std::string_view next, const QueryMember& found,
                               const std::string* asked, const std::vector<std::string>& secrets) {
  std::string text = "Confluence's next link " + shown(next, secrets) + " asks for `" + found.name +
                     "` " + shown(found.value, secrets);
  if (asked != nullptr) {
    text += ", where the read asked for " + shown(*asked, secrets);
  } else {
    text += ", which the read did not ask for";
  }
  return Failure{text + "; no request was sent to it"};
}

// The space key an `_expandable.space` link names: what follows its last
// "/rest/api/space/", up to a "?" or "#", decoded. Nothing for a link of
// another form.
std::optional<std::string> space_of_link(std::string_view link) {
  std::size_t at = link.rfind(SPACE_LINK);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view key = link.substr(at + SPACE_LINK.size());
  key = key.substr(0, key.find_first_of("?#"));
  while (key.ends_with('/')) key.remove_suffix(1);
  if (key.empty()) return std::nullopt;
  return decoded(key, false);
}

Failure of_another_space(std::string_view shown_address, std::size_t index, std::string_view path,
                         std::string_view value, std::string_view space,
                         const std::vector<std::string>& secrets) {
  return Failure{std::string(shown_address) + ": `results." + std::to_string(index) + "." +
                 std::string(path) + "` is " + shown(value, secrets) +
                 ", a result of another space than the asked space " + shown(space, secrets)};
}

}  // namespace

std::vector<QueryMember> query_members(std::string_view address) {
  std::vector<QueryMember> members;
  std::size_t question = address.find('?');
  if (question == std::string_view::npos) return members;
  std::string_view query = address.substr(question + 1);
  query = query.substr(0, query.find('#'));
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view part = query.substr(start, end - start);
    if (!part.empty()) {
      std::size_t equals = part.find('=');
      std::string_view name = part.substr(0, equals);
      std::string_view value =
          equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
      members.push_back(QueryMember{decoded(name, true), decoded(value, true)});
    }
    start = end + 1;
  }
  return members;
}

AskedContent asked_content(std::string_view first_address, std::string_view space) {
  AskedContent asked;
  // The search puts the key into its query without double quotes; no key
  // holds one.
  asked.space = std::string(space);
  std::erase(asked.space, '"');
  for (QueryMember& m : query_members(first_address)) {
    if (is_choosing(m.name)) asked.choosing.push_back(std::move(m));
  }
  return asked;
}

Status check_next_link_asks_the_same(const AskedContent& asked, std::string_view next,
                                     const std::vector<std::string>& secrets) {
  for (const QueryMember& m : query_members(next)) {
    if (!is_choosing(m.name)) continue;
    const std::string* wanted = first_value(asked.choosing, m.name);
    if (wanted == nullptr || !same_value(m.name, m.value, *wanted)) {
      return asks_for_other_content(next, m, wanted, secrets);
    }
  }
  return {};
}

Status check_results_of_space(const AskedContent& asked, const JsonValue& answer,
                              std::string_view shown_address,
                              const std::vector<std::string>& secrets) {
  const JsonValue* results = member(answer, "results");
  const JsonArray* elements = results == nullptr ? nullptr : results->if_array();
  if (elements == nullptr) return {};
  for (std::size_t i = 0; i < elements->size(); ++i) {
    const JsonValue& element = (*elements)[i];
    if (std::optional<std::string> key = text_at(element, "space.key")) {
      if (!equals_ignoring_ascii_case(*key, asked.space)) {
        return of_another_space(shown_address, i, "space.key", *key, asked.space, secrets);
      }
    }
    if (std::optional<std::string> link = text_at(element, "_expandable.space")) {
      std::optional<std::string> key = space_of_link(*link);
      if (key && !equals_ignoring_ascii_case(*key, asked.space)) {
        return of_another_space(shown_address, i, "_expandable.space", *link, asked.space, secrets);
      }
    }
  }
  return {};
}

}  // namespace vornik
