/*
 * Checks parse_json against tables of exact results: the failure text with its line and column for
 * bad input, and the value with its number kind for good input. Further tests look at what a table
 * cannot show well, such as the room allocated for lists, string scanning at many offsets and the
 * nesting limit. The last test runs the files of JSONTestSuite from disk and is skipped when the
 * directory is absent. Small helpers turn a Result into text or split a failure text, so that the
 * tests can compare plain strings.
 */
#include "base/json/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "base/json/json_writer.h"
#include "base/text/utf8.h"
#include "tests/support/json_equality.h"
#include "tests/support/json_failure_descriptions.h"

namespace vornik {
namespace {

// The description of a failure text "{description} at line {L} column {C}",
// or nothing when the text has another form.
std::optional<std::string> description_of(const std::string& failure) {
  // An empty string has no wrong character either, so it needs its own check to be refused.
  auto all_digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == s.npos;
  };
  // Searching from the end leaves a description intact even if it contains the same phrase itself.
  std::size_t at = failure.rfind(" at line ");
  if (at == std::string::npos) return std::nullopt;
  std::string_view position = std::string_view(failure).substr(at + 9);
  std::size_t column = position.find(" column ");
  // The npos test must come first: npos + 8 wraps round to 7, and substr would then cut at a
  // meaningless place or throw.
  if (column == std::string_view::npos || !all_digits(position.substr(0, column)) ||
      !all_digits(position.substr(column + 8))) {
    return std::nullopt;
  }
  return failure.substr(0, at);
}

// An accepted text also yields a string, which matches none of the expected failures, so the test
// report shows the value that was read.
std::string failure_of(std::string_view text) {
  Result<JsonValue> r = parse_json(text);
  return r.ok() ? "accepted as " + to_json_text(*r) : r.error();
}

struct FailureCase {
  // Read up to the first NUL when turned into a string_view, so a row cannot hold a raw NUL byte.
  const char* text;
  const char* failure;
};

TEST(JsonReaderTest, FailsWithDescriptionAndPosition) {
  // Columns start at 1. A character that does not fit is reported at its own column: in "[1,+1]"
  // the plus sign is the fourth. A number out of range is reported at its last digit, so "[1e400]"
  // gives column 6. A lone leading surrogate is noticed at what follows it: the closing quote in
  // column 8, or the last hex digit of a second escape in column 13.
  const FailureCase cases[] = {
      // End of input: the column counts the characters on the last line.
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n  ", "EOF while parsing a value at line 2 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\":1,", "EOF while parsing an object at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"\\", "EOF while parsing a string at line 1 column 2"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\ud800\\", "EOF while parsing a string at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      // A byte that does not fit: the column is that character's.
      {"Service unavailable", "expected value at line 1 column 1"},
      {"[1,+1]", "expected value at line 1 column 4"},
      {"[.5]", "expected value at line 1 column 2"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tRue", "expected ident at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1,[]:2}", "key must be a string at line 1 column 8"},
      {"{a:1}", "expected `\"` at line 1 column 2"},
      {"{'a':1}", "expected `\"` at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1 , }", "trailing comma at line 1 column 10"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[-]", "invalid number at line 1 column 3"},
      {"-a", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"-00", "invalid number at line 1 column 3"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e]", "invalid number at line 1 column 3"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {"-1.8e308", "number out of range at line 1 column 8"},
      {"1e99999999999999999999", "number out of range at line 1 column 22"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\U0041\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "unexpected end of hex escape at line 1 column 6"},
      {"\"\\u12\"", "unexpected end of hex escape at line 1 column 6"},
      {"\"\\uDC00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "lone leading surrogate in hex escape at line 1 column 9"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at "
       "line 1 column 3"},
      {"[\"\n\"]",
       "control character (\\u0000-\\u001F) found while parsing a string at "
       "line 1 column 3"},
      // Lines and columns: columns count characters, not bytes.
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", "expected `:` at line 3 column 7"},
      {"[\"\xC3\xA9\xE2\x82\xAC\", x]", "expected value at line 1 column 8"},
      {"\r\n\r\n  x", "expected value at line 3 column 3"},
  };
  for (const FailureCase& c : cases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(failure_of(c.text), c.failure) << "input: " << c.text;
  }
}

struct ValueCase {
  const char* text;
  JsonValue value;
};

TEST(JsonReaderTest, ReadsValuesOfEveryKind) {
  // 2 to the power of 64, which a double holds exactly.
  const double max_u64_plus_one = 18446744073709551616.0;
  // The integers are spelled with their exact type because a plain int would be ambiguous between
  // the bool, u64, i64 and double constructors. The type matters for the result too:
  // -9223372036854775809 rounds to the same number as the lowest i64, yet it must come back as a
  // double. Expected objects are listed in byte order of their names, hence "10" before "9".
  const ValueCase cases[] = {
      {"null", JsonValue(nullptr)},
      {" \t\r\ntrue\n ", JsonValue(true)},
      {"false", JsonValue(false)},
      {"0", JsonValue(std::uint64_t{0})},
      {"-0", JsonValue(std::uint64_t{0})},
      {"42", JsonValue(std::uint64_t{42})},
      {"-7", JsonValue(std::int64_t{-7})},
      {"18446744073709551615", JsonValue(std::numeric_limits<std::uint64_t>::max())},
      {"18446744073709551616", JsonValue(max_u64_plus_one)},
      {"-9223372036854775808", JsonValue(std::numeric_limits<std::int64_t>::min())},
      {"-9223372036854775809", JsonValue(-9223372036854775809.0)},
      {"4.0", JsonValue(4.0)},
      {"1e2", JsonValue(100.0)},
      {"-1.5E+3", JsonValue(-1500.0)},
      {"25e-1", JsonValue(2.5)},
      {"0.1", JsonValue(0.1)},
      {"1e-400", JsonValue(0.0)},
      {"1e-99999999999999999999", JsonValue(0.0)},
      {"0e999999", JsonValue(0.0)},
      {"123456789012345678901234567890e-340", JsonValue(1.2345678901233e-311)},
      {"1.7976931348623157e308", JsonValue(1.7976931348623157e308)},
      {"\"\"", JsonValue("")},
      {"\"caf\xC3\xA9 \x7F\"", JsonValue("caf\xC3\xA9 \x7F")},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", JsonValue("\"\\/\b\f\n\r\t")},
      {"\"\\u0041\\u00e9\\u20AC\\ud83d\\ude00\"",
       JsonValue("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")},
      {"\"a\\u0000b\"", JsonValue(std::string("a\0b", 3))},
      {"[]", JsonValue(JsonArray{})},
      {"[ 1 , [ ] , { } ]", JsonValue(JsonArray{JsonValue(std::uint64_t{1}), JsonValue(JsonArray{}),
                                                JsonValue(JsonObject{})})},
      {"{\"b\":1,\"a\":2,\"b\":3}", JsonValue(JsonObject{{"a", JsonValue(std::uint64_t{2})},
                                                         {"b", JsonValue(std::uint64_t{3})}})},
      // Objects of one level in different orders, with repeated names.
      {R"([{"b":1,"a":2},{"a":3,"b":4},{"b":5,"b":6},{"a":7,"a":8}])",
       JsonValue(JsonArray{JsonValue(JsonObject{{"a", JsonValue(std::uint64_t{2})},
                                                {"b", JsonValue(std::uint64_t{1})}}),
                           JsonValue(JsonObject{{"a", JsonValue(std::uint64_t{3})},
                                                {"b", JsonValue(std::uint64_t{4})}}),
                           JsonValue(JsonObject{{"b", JsonValue(std::uint64_t{6})}}),
                           JsonValue(JsonObject{{"a", JsonValue(std::uint64_t{8})}})})},
      {"{\"9\":1,\"10\":2,\"\":3}", JsonValue(JsonObject{{"", JsonValue(std::uint64_t{3})},
                                                         {"10", JsonValue(std::uint64_t{2})},
                                                         {"9", JsonValue(std::uint64_t{1})}})},
  };
  for (const ValueCase& c : cases) {
    Result<JsonValue> r = parse_json(c.text);
    // A refused text has no value to read below, so this has to end the test.
    ASSERT_TRUE(r.ok()) << "input: " << c.text << " failed: " << r.error();
    // Equality also compares which number kind holds the value.
    EXPECT_EQ(*r, c.value) << "input: " << c.text << " read as: " << to_json_text(*r);
  }
}

// Looks at the member list itself instead of comparing whole values, because a JsonValue built for
// the comparison would sort and merge its own members and could hide a wrong expectation about
// order.
TEST(JsonReaderTest, ObjectsKeepOneMemberPerNameInByteOrder) {
  Result<JsonValue> r = parse_json(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(r.ok());
  // Refers to the list inside `r`, which must stay alive and unchanged while `members` is used.
  const JsonObject& members = *r->if_object();
  // Must be fatal, as the lines below index two elements.
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "a");
  EXPECT_EQ(members[0].value, JsonValue(std::uint64_t{2}));
  EXPECT_EQ(members[1].name, "b");
  // The later "b" wins: 3 replaces 1, although "a" stood between the two in the source.
  EXPECT_EQ(members[1].value, JsonValue(std::uint64_t{3}));
}

// Strings are scanned several bytes at a time; put the byte that ends a plain
// run at every offset around those steps.
// Whether every array and object inside `value` was allocated at exactly its
// final size (an object's duplicates excepted, which are dropped after
// reading): what the reader's counting pass promises.
bool sized_exactly(const JsonValue& value, std::string* where) {
  // Goes through pointers into the value and copies nothing: a copied vector has an allocation of
  // its own, and its capacity would say nothing about the reader's. An empty list passes only with
  // capacity 0, that is, without any room reserved for it.
  if (const JsonArray* array = value.if_array()) {
    if (array->capacity() != array->size()) {
      *where = "array of " + std::to_string(array->size()) + " with room for " +
               std::to_string(array->capacity());
      return false;
    }
    for (const JsonValue& element : *array) {
      // The first mismatch ends the walk, so `where` describes one list. It is left untouched when
      // everything fits.
      if (!sized_exactly(element, where)) return false;
    }
  }
  if (const JsonObject* object = value.if_object()) {
    if (object->capacity() != object->size()) {
      *where = "object of " + std::to_string(object->size()) + " with room for " +
               std::to_string(object->capacity());
      return false;
    }
    for (const JsonMember& member : *object) {
      if (!sized_exactly(member.value, where)) return false;
    }
  }
  // Scalars match neither branch and have no list to check.
  return true;
}

TEST(JsonReaderTest, SizesEveryListOnce) {
  // Several strings contain commas, brackets, colons and escaped quotes, which must not be counted
  // as structure. The fifth document has 7 elements, but far more commas than the 6 that separate
  // them. The names within each object differ, since a dropped duplicate could leave spare room.
  const char* documents[] = {
      "[]",
      "[1,2,3]",
      "[[],[[]],[1,[2,3]],{}]",
      R"({"b":[1,2],"a":{"x":"[,,,{","y":[{"z":","}]},"c":"\"]"})",
      R"([" , ", "\\", "\"", ",", "{", ":", {"k:,":[]}])",
      " [ 0 , 1 , { \"a\" : [ true , false , null ] } ] ",
  };
  for (const char* text : documents) {
    Result<JsonValue> value = parse_json(text);
    ASSERT_TRUE(value.ok()) << text << ": " << value.error();
    std::string where;
    EXPECT_TRUE(sized_exactly(*value, &where)) << text << ": " << where;
  }
}

// The plain run takes before + 2 bytes up to the tail, so the two loops move the closing quote,
// the escape and the control character across 20 starting positions each with 20 tail lengths. An
// error that shows at just one alignment of a multi-byte step is caught this way.
TEST(JsonReaderTest, FindsStringEndsAndEscapesAtEveryOffset) {
  for (std::size_t before = 0; before < 20; ++before) {
    std::string plain(before, 'x');
    plain += "\xC3\xA9";  // high bytes must not look like control characters
    for (std::size_t after = 0; after < 20; ++after) {
      std::string tail(after, 'y');
      Result<JsonValue> r = parse_json("\"" + plain + tail + "\"");
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, JsonValue(plain + tail));

      // The same text with an escape in the middle: the run before it, the decoded newline and the
      // run after it must be joined without losing or repeating a byte.
      r = parse_json("\"" + plain + "\\n" + tail + "\"");
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, JsonValue(plain + "\n" + tail));

      // The opening quote is column 1, the x's fill columns 2 to before + 1, and the two-byte
      // character counts as one column, before + 2. The control character follows at before + 3,
      // so at column 3 when `before` is 0.
      std::string column = std::to_string(before + 3);
      EXPECT_EQ(failure_of("\"" + plain + "\x1F" + tail + "\""),
                "control character (\\u0000-\\u001F) found while parsing a "
                "string at line 1 column " +
                    column);
    }
  }
}

TEST(JsonReaderTest, LimitsNestingTo127Levels) {
  // Arrays and objects are tried separately, as both must count towards the limit. The object
  // opener takes 5 characters, which matters for the columns below.
  for (const auto& [open, close] :
       {std::pair<std::string, std::string>{"[", "]"}, {"{\"a\":", "}"}}) {
    std::string opens;
    std::string closes;
    for (int i = 0; i < JSON_NESTING_LIMIT; ++i) {
      opens += open;
      closes += close;
    }
    // The number inside is not a level of its own, so exactly JSON_NESTING_LIMIT open lists are
    // still accepted.
    std::string deepest = opens + "1" + closes;
    EXPECT_TRUE(parse_json(deepest).ok()) << open;
    // The failure belongs to the first opener beyond the limit, right after the accepted ones:
    // column 128 for arrays and 127 * 5 + 1 = 636 for objects.
    std::string column = std::to_string(opens.size() + 1);
    EXPECT_EQ(failure_of(opens + open + "1" + close + closes),
              "recursion limit exceeded at line 1 column " + column);
  }
  // Far deeper input must fail the same way, without exhausting the stack.
  EXPECT_EQ(failure_of(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
  // These texts are never closed, so the limit must be reported before the reader gets to the end
  // of the input.
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  // The columns 128 and 636 are written out here and rest on a limit of 127. Changing
  // JSON_NESTING_LIMIT means changing them as well, while the loop above adapts by itself.
  EXPECT_EQ(failure_of(objects), "recursion limit exceeded at line 1 column 636");
}

// JSONTestSuite: y_ documents must be accepted, n_ documents refused with one
// of the reader's descriptions, i_ documents only must not crash.
TEST(JsonReaderTest, JsonTestSuite) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(VORNIK_PEER_SUITES_DIR) / "json-test-suite/test_parsing";
  if (!fs::is_directory(dir)) {
    GTEST_SKIP() << "JSONTestSuite not found at " << dir;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Binary mode keeps line ends and odd bytes as they are in the file, which some platforms
    // would otherwise translate.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // The prefix of the file name decides what is expected. Names with neither prefix fall to the
    // last branch, where the result is ignored.
    if (name.starts_with("y_")) {
      Result<JsonValue> r = parse_json(text);
      EXPECT_TRUE(r.ok()) << name << ": " << r.error();
    } else if (name.starts_with("n_")) {
      // Bodies that are not UTF-8 are refused before they reach the reader.
      if (!is_valid_utf8(text)) continue;
      // The suite says that a document is invalid but not where, so the position is cut off and
      // just the description is compared with the known ones.
      Result<JsonValue> r = parse_json(text);
      ASSERT_FALSE(r.ok()) << name << " accepted";
      std::optional<std::string> description = description_of(r.error());
      // Fatal because the optional is dereferenced next. It also requires every refusal checked
      // here to end in a line and a column.
      ASSERT_TRUE(description.has_value()) << name << ": " << r.error();
      EXPECT_TRUE(test::is_json_failure_description(*description)) << name << ": " << r.error();
    } else {
      (void)parse_json(text);
    }
  }
}

}  // namespace
}  // namespace vornik
