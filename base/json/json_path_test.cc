/*
 * Checks the JSON path lookups by parsing small literal documents and comparing what each lookup
 * finds. Most tests turn the found value back into compact JSON text, so a hit of any kind and a
 * miss can sit in one table of strings. Two checks compare addresses instead, because there the
 * point is that a lookup returns a node of the parsed tree and not a copy. The parsed value must
 * therefore outlive the pointers taken from it.
 */
#include "base/json/json_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"

namespace vornik {
namespace {

// A parse failure is recorded without stopping the test, and a default value stands in so the
// remaining cases still run.
JsonValue read(std::string_view text) {
  Result<JsonValue> r = parse_json(text);
  EXPECT_TRUE(r.ok()) << text << ": " << r.error();
  return r.ok() ? std::move(r).value() : JsonValue();
}

// What a lookup found, as compact JSON text, or "nothing".
std::string shown(const JsonValue* found) {
  // A found string keeps its JSON quotes, so the bare word for a miss cannot be confused with a
  // string value.
  return found == nullptr ? "nothing" : to_json_text(*found);
}

struct LookupCase {
  const char* document;
  const char* path;
  // Compact JSON of the expected value, or the bare word "nothing".
  const char* found;
};

// For "a.+0" the plus is dropped and "0" becomes index 0, which finds 5 in [5] but nothing in an
// object, even one with a member "0". A minus is not dropped, so "-1" stays a name.
TEST(JsonPathTest, FindPathWalksMembersAndIndexes) {
  const LookupCase cases[] = {
      {R"({"revisions":[{"timestamp":"T"}]})", "revisions.0.timestamp", R"("T")"},
      {R"({"revisions":[{"timestamp":"T"}]})", "revisions.1.timestamp", "nothing"},
      // An index never names a member, and a member name never indexes.
      {R"({"a":{"0":1}})", "a.0", "nothing"},
      {R"({"a":{"0":1}})", "a.+0", "nothing"},
      {R"({"a":[5]})", "a.+0", "5"},
      {R"({"a":[5]})", "a.00", "5"},
      {R"({"a":[5]})", "a.x", "nothing"},
      {R"({"a":{"-1":2}})", "a.-1", "2"},
      {R"({"a":{"+":2}})", "a.+", "2"},
      {R"({"a":{"1x":2}})", "a.1x", "2"},
      {R"({"a":{"++1":2}})", "a.++1", "2"},
      // Too large for 64 bits: a member name.
      {R"({"a":{"18446744073709551616":2}})", "a.18446744073709551616", "2"},
      {R"({"a":[1]})", "a.18446744073709551615", "nothing"},
      // Empty segments are the empty name.
      {R"({"":{"x":1}})", ".x", "1"},
      {R"({"a":{"":3}})", "a.", "3"},
      {R"({"":4})", "", "4"},
      {R"({"a":{"":{"b":5}}})", "a..b", "5"},
      {R"({"a":1})", "", "nothing"},
      // Names match byte for byte.
      {R"({"A":1})", "a", "nothing"},
      {R"({"query":{"pages":{"10":{"title":"X"}}}})", "query.pages.10.title", "nothing"},
      // A null is found; a scalar has no members.
      {R"({"a":null})", "a", "null"},
      {R"({"a":"text"})", "a.0", "nothing"},
      {R"({"a":"text"})", "a.b", "nothing"},
      // An array at the top.
      {R"([{"x":7}])", "0.x", "7"},
      {R"([{"x":7}])", "x", "nothing"},
      {R"([{"x":7}])", "query.x", "nothing"},
  };
  for (const LookupCase& c : cases) {
    JsonValue value = read(c.document);
    EXPECT_EQ(shown(find_path(value, c.path)), c.found) << c.document << " path " << c.path;
  }
}

TEST(JsonPathTest, FindPathBorrowsFromTheValue) {
  JsonValue value = read(R"({"a":[{"b":"c"}]})");
  const JsonValue* found = find_path(value, "a.0.b");
  // Equal addresses prove that the result points into the tree; comparing contents would also pass
  // for a copy.
  EXPECT_EQ(found, &(*value.find("a")->if_array())[0].if_object()->at(0).value);
}

TEST(JsonPathTest, TextAtGivesStringsAndNumbersAsText) {
  const struct {
    const char* document;
    // An empty optional means no text, which differs from the empty string that a found "" gives.
    std::optional<std::string> text;
  } cases[] = {
      {R"({"pageid":42})", "42"},
      {R"({"pageid":"42"})", "42"},
      {R"({"pageid":-7})", "-7"},
      {R"({"pageid":18446744073709551615})", "18446744073709551615"},
      {R"({"pageid":1.5})", "1.5"},
      {R"({"pageid":4.0})", "4.0"},
      {R"({"pageid":1e21})", "1e+21"},
      {R"({"pageid":""})", ""},
      {R"({"pageid":true})", std::nullopt},
      {R"({"pageid":null})", std::nullopt},
      {R"({"pageid":[42]})", std::nullopt},
      {R"({"pageid":{"a":42}})", std::nullopt},
      {R"({"other":42})", std::nullopt},
  };
  for (const auto& c : cases) {
    // The parsed value is a temporary here; that works because text_at returns its own string.
    EXPECT_EQ(text_at(read(c.document), "pageid"), c.text) << c.document;
  }
}

TEST(JsonPathTest, MemberLooksUpOneExactName) {
  JsonValue value = read(R"({"a.b":1,"a":{"b":2},"0":3})");
  // The name is taken whole: find_path would split "a.b" at the dot and find 2 instead of 1.
  EXPECT_EQ(shown(member(value, "a.b")), "1");
  EXPECT_EQ(shown(member(value, "0")), "3");
  EXPECT_EQ(shown(member(value, "b")), "nothing");
  // The borrowed pointer is used before the temporary document dies at the end of the statement.
  EXPECT_EQ(shown(member(read("[1]"), "0")), "nothing");
  EXPECT_EQ(shown(member(read("\"a\""), "a")), "nothing");
}

TEST(JsonPathTest, PointerFollowsRfc6901) {
  // "01" is a member of "x", where the token is just a name; the same token on "list" is refused
  // as an index for its leading zero.
  const char* document = R"({"query":{"pages":{"7":{"title":"T"}}},"a/b":1,"m~n":2,"":3,)"
                         R"("list":[10,20],"x":{"":4,"01":5}})";
  const struct {
    const char* pointer;
    const char* found;
  } cases[] = {
      {"/query/pages", R"({"7":{"title":"T"}})"},
      {"/query/pages/7/title", R"("T")"},
      {"/a~1b", "1"},
      {"/m~0n", "2"},
      {"/", "3"},
      {"/x/", "4"},
      {"/x/01", "5"},
      {"/list/0", "10"},
      {"/list/1", "20"},
      {"/list/2", "nothing"},
      {"/list/01", "nothing"},
      {"/list/+1", "nothing"},
      {"/list/-", "nothing"},
      {"/m~2n", "nothing"},
      {"/m~", "nothing"},
      {"query", "nothing"},
      {"/query/missing", "nothing"},
      {"/query/pages/7/title/x", "nothing"},
  };
  JsonValue value = read(document);
  // The empty pointer is the whole document, while "/" has one empty token and finds the member
  // named "".
  EXPECT_EQ(pointer(value, ""), &value);
  for (const auto& c : cases) {
    EXPECT_EQ(shown(pointer(value, c.pointer)), c.found) << c.pointer;
  }
}

}  // namespace
}  // namespace vornik
