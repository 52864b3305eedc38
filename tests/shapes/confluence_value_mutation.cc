/*
 * Rewrites an answer's `_links.next` so that the link asks for other content, leaving the rest of
 * the JSON as parsed. The entry point parses the text and copies its members in order; the helpers
 * split the link's query, change or add one parameter and join it again. Every choice is drawn
 * from the caller's `choices`, and the change made is told through `described`.
 */
#include "tests/shapes/confluence_value_mutation.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json_path.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "src/http/http_client.h"
#include "tests/support/request_target.h"

namespace vornik::test {
namespace {

// Another value for each member that chooses what is listed. The CQL
// values keep the read's own shape, another space in it, or drop the space.
std::vector<std::string> other_values(const std::string& name, const std::string& value) {
  if (name == "spaceKey") return {"OTHER", value + "X", value + " "};
  if (name == "type") return {"blogpost", "comment"};
  std::vector<std::string> others = {"type=page order by lastModified asc"};
  // A `cql` without `space="` gets only the value above, so the list is never empty. In one with
  // it, the insertion goes just past those 7 characters: `space="DOC"` becomes `space="OTHERDOC"`.
  std::size_t at = value.find("space=\"");
  if (at != std::string::npos) {
    std::string other = value;
    other.insert(at + 7, "OTHER");
    others.push_back(other);
  }
  return others;
}

bool is_choosing(const std::string& name) {
  return name == "spaceKey" || name == "type" || name == "cql";
}

std::string changed_link(const std::string& link, Choices& choices, std::string& described) {
  std::size_t question = link.find('?');
  // A link without "?" gives npos here, so the whole link is the path.
  std::string path = link.substr(0, question);
  RequestTarget target = parse_request_target(link);
  std::vector<std::size_t> choosing;
  for (std::size_t i = 0; i < target.parameters.size(); ++i) {
    if (is_choosing(target.parameters[i].first)) choosing.push_back(i);
  }
  // One more choice: a `spaceKey` added (to a link that lacks one, or a
  // second one after it).
  std::size_t pick = choices.below(choosing.size() + 1);
  // With `type` and `cql` present, picks 0 and 1 change one of them and pick 2 adds; with neither
  // present, adding is the only pick.
  if (pick == choosing.size()) {
    target.parameters.emplace_back("spaceKey", "OTHER");
    described = "`_links.next` given `spaceKey=OTHER`";
  } else {
    // References into `target.parameters`: the assignment below changes the link itself, and must
    // follow the description, which still reads `other`.
    auto& [name, value] = target.parameters[choosing[pick]];
    std::vector<std::string> others = other_values(name, value);
    std::string other = others[choices.below(others.size())];
    described = "`_links.next`'s `" + name + "` made \"" + other + "\"";
    value = std::move(other);
  }
  std::string rebuilt = path + "?";
  for (std::size_t i = 0; i < target.parameters.size(); ++i) {
    if (i > 0) rebuilt += "&";
    rebuilt += target.parameters[i].first + "=" + encode_query_value(target.parameters[i].second);
  }
  return rebuilt;
}

}  // namespace

std::string with_next_link_asking_otherwise(const std::string& text, Choices& choices,
                                            std::string& described) {
  Result<JsonValue> answer = parse_json(text);
  // Returning early draws no choice and leaves `described` as the caller set it.
  if (!answer || answer->if_object() == nullptr) return text;
  std::optional<std::string> next = text_at(*answer, "_links.next");
  if (!next) return text;
  JsonObject out;
  for (const JsonMember& m : *answer->if_object()) {
    if (m.name != "_links" || m.value.if_object() == nullptr) {
      out.push_back(m);
      continue;
    }
    JsonObject links;
    for (const JsonMember& link : *m.value.if_object()) {
      if (link.name == "next") {
        links.push_back({link.name, JsonValue(changed_link(*next, choices, described))});
      } else {
        links.push_back(link);
      }
    }
    out.push_back({m.name, JsonValue(std::move(links))});
  }
  return to_json_text(JsonValue(std::move(out)));
}

}  // namespace vornik::test
