/*
 * Changes one value of a MediaWiki answer while leaving the rest as it was. `SiteFinder` walks the
 * parsed answer and lists every change that could be made, each as a path and a function;
 * `choices` picks one, and `rebuilt` copies the answer, applying the function at that path. A
 * number's new writing cannot be held in a parsed value, so a marker string takes its place until
 * the answer is text again. The finder must outlive the rebuilding, because the functions for
 * numbers use its members.
 */
#include "tests/shapes/value_mutation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"

namespace vornik::test {
namespace {

// Stands in the rebuilt answer for a number written another way, and is
// replaced by that writing once the answer is text again.
const std::string NUMBER_MARK = "\x01number\x01";

// What is done to the value at a site: its new value, or nothing to remove
// the member.
using Change = std::function<std::optional<JsonValue>(const JsonValue&)>;

// One possible change. Several sites may share a path: an `ns` of 0 has one that makes it 4 and
// one that writes it another way.
struct Site {
  std::string path;
  std::string what;  // for the description: "written 12.0"
  Change change;
};

std::string joined(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}

// The ways a whole number can be written that a JSON reader takes as the
// same number.
std::vector<std::string> other_writings(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::vector<std::string> ways = {digits + ".0", digits + "e0"};
  if (n == 0) ways.push_back("-0");
  if (digits.size() > 1) {
    // A point after the first digit, and as exponent the number of digits behind it: 12 becomes
    // 1.2e1, 120 becomes 1.20e2. A single digit has nothing to put behind the point.
    ways.push_back(digits.substr(0, 1) + "." + digits.substr(1) + "e" +
                   std::to_string(digits.size() - 1));
  }
  return ways;
}

class SiteFinder {
 public:
  SiteFinder(const Parameters& sent, Choices& choices) : sent_(sent), choices_(choices) {}

  // Collects sites without changing or choosing anything. The order is that of the answer, so the
  // same choices find the same site again. Strings, nulls and numbers that are not unsigned
  // integers give no site of their own here.
  void visit(const JsonValue& value, const std::string& path) {
    if (const JsonArray* list = value.if_array()) {
      for (std::size_t i = 0; i < list->size(); ++i) {
        visit((*list)[i], joined(path, std::to_string(i)));
      }
      return;
    }
    if (const JsonObject* object = value.if_object()) {
      for (const JsonMember& m : *object) member(m, path);
      return;
    }
    if (const std::uint64_t* n = value.if_u64()) number(*n, path);
  }

  std::vector<Site> sites;
  // Stays empty until the change of a number's site has run; `value_mutated` tells by it whether
  // there is a marker to replace.
  std::string written;  // the writing of a number chosen, when one is

 private:
  // The writing is drawn when the change runs, not when the site is listed, so only the chosen
  // site uses up a decision.
  void number(std::uint64_t n, const std::string& path) {
    sites.push_back({path, "written", [this, n](const JsonValue&) {
                       std::vector<std::string> ways = other_writings(n);
                       written = ways[choices_.below(ways.size())];
                       return std::optional<JsonValue>(JsonValue(NUMBER_MARK));
                     }});
  }

  void member(const JsonMember& m, const std::string& path) {
    std::string at = joined(path, m.name);
    const std::uint64_t* n = m.value.if_u64();
    if (m.name == "ns" && n != nullptr) {
      // Always differs from the value it replaces: 0 becomes 4, and anything else becomes 0.
      std::uint64_t other = *n == 0 ? 4 : 0;
      sites.push_back({at, "made " + std::to_string(other), [other](const JsonValue&) {
                         return std::optional<JsonValue>(JsonValue(other));
                       }});
    }
    // A `pageid` at another place, such as in a list of a query, is only written another way,
    // never made another id.
    bool names_the_page = at == "parse.pageid" || at == "parse.revid" ||
                          (at.starts_with("query.pages.") && m.name == "pageid");
    if (names_the_page && n != nullptr) {
      std::uint64_t other = *n + 1;
      sites.push_back({at, "made " + std::to_string(other), [other](const JsonValue&) {
                         return std::optional<JsonValue>(JsonValue(other));
                       }});
    }
    // Only a true `missing` is a site, since making a false one false would change nothing.
    if (m.name == "missing" && m.value.if_bool() != nullptr && *m.value.if_bool()) {
      sites.push_back(
          {at, "made false", [](const JsonValue&) { return std::optional<JsonValue>(false); }});
    }
    if (at == "batchcomplete") {
      sites.push_back(
          {at, "made false", [](const JsonValue&) { return std::optional<JsonValue>(false); }});
      sites.push_back({at, "removed", [](const JsonValue&) { return std::optional<JsonValue>(); }});
    }
    if (at == "continue") continuation(m, at);
    // Goes on into the member even when it has sites itself, so its number, or the values inside
    // it, are offered as well.
    visit(m.value, at);
  }

  void continuation(const JsonMember& m, const std::string& at) {
    sites.push_back({at, "emptied", [](const JsonValue&) {
                       return std::optional<JsonValue>(JsonValue(JsonObject{}));
                     }});
    // A request that sent no continuation has none to return to, so no cycle is offered for it.
    if (!sent_.empty()) {
      // Back to where this answer's own request went on from.
      JsonObject back;
      for (const auto& [name, value] : sent_) back.push_back({name, JsonValue(value)});
      JsonValue cycle(std::move(back));
      sites.push_back({at, "made the continuation its request sent",
                       [cycle](const JsonValue&) { return std::optional<JsonValue>(cycle); }});
    }
    const JsonObject* members = m.value.if_object();
    if (members == nullptr) return;
    for (const JsonMember& own : *members) {
      std::string name = own.name;
      // One site for each member: a `continue` with `apcontinue` and `continue` in it can lose
      // either name to `apcontinue_` or `continue_`, its value kept. The name is captured by copy
      // because the function runs after this loop is over. The dereference holds because the site
      // is made only for an object and is applied to that same value.
      sites.push_back({at, "`" + name + "` renamed to `" + name + "_`", [name](const JsonValue& v) {
                         JsonObject renamed;
                         for (const JsonMember& c : *v.if_object()) {
                           renamed.push_back({c.name == name ? name + "_" : c.name, c.value});
                         }
                         return std::optional<JsonValue>(JsonValue(std::move(renamed)));
                       }});
    }
  }

  const Parameters& sent_;
  Choices& choices_;
};

// `value` with the value at `target` changed by `change`.
JsonValue rebuilt(const JsonValue& value, const std::string& path, const std::string& target,
                  const Change& change) {
  // Paths are built just as `SiteFinder` builds them, which is what lets a site be found again.
  // The value at the target goes to `change` whole and is not descended into; when nothing comes
  // back it is left out, and in a list the later entries move up.
  if (const JsonArray* list = value.if_array()) {
    JsonArray out;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string at = joined(path, std::to_string(i));
      if (at == target) {
        if (std::optional<JsonValue> made = change((*list)[i])) out.push_back(std::move(*made));
      } else {
        out.push_back(rebuilt((*list)[i], at, target, change));
      }
    }
    return JsonValue(std::move(out));
  }
  const JsonObject* object = value.if_object();
  if (object == nullptr) return value;
  JsonObject out;
  for (const JsonMember& m : *object) {
    std::string at = joined(path, m.name);
    if (at == target) {
      if (std::optional<JsonValue> made = change(m.value))
        out.push_back({m.name, std::move(*made)});
    } else {
      out.push_back({m.name, rebuilt(m.value, at, target, change)});
    }
  }
  return JsonValue(std::move(out));
}

}  // namespace

std::string value_mutated(const std::string& text, const Parameters& sent, Choices& choices,
                          std::string& described) {
  Result<JsonValue> answer = parse_json(text);
  if (!answer || !answer->is_object()) return text;
  SiteFinder finder(sent, choices);
  finder.visit(*answer, "");
  if (finder.sites.empty()) return text;
  const Site& site = finder.sites[choices.below(finder.sites.size())];
  // Must come before `written` is looked at: the change runs in here, and sets it.
  std::string changed = to_json_text(rebuilt(*answer, "", site.path, site.change));
  described = "`" + site.path + "` " + site.what;
  if (!finder.written.empty()) {
    described += " " + finder.written;
    // The marker is looked for as the writer puts it out, quotes and escapes included, so that the
    // replacement leaves a bare number: 12.0, not "12.0".
    std::string mark = to_json_text(JsonValue(NUMBER_MARK));
    std::size_t at = changed.find(mark);
    if (at != std::string::npos) changed.replace(at, mark.size(), finder.written);
  }
  return changed;
}

}  // namespace vornik::test
