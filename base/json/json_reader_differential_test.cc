// Compares the reader with nlohmann-json on generated documents, valid ones
// and slightly broken ones. nlohmann's data model matches JsonValue (members
// sorted by name, the later duplicate winning, u64 / i64 / double), so both
// must agree on accepting and on the value read.
//
// Known differences, kept out of the generated documents: nlohmann has no
// nesting limit (the generator stays far below 127 levels) and skips a UTF-8
// byte-order mark at the start (the generator never writes one). Documents
// that are not valid UTF-8 are dropped, as get_json_answer refuses them before
// reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/text/utf8.h"
#include "tests/support/json_equality.h"

namespace vornik {
namespace {

// Rebuilds nlohmann's tree as a JsonValue, depth first, so that both readings can be compared by
// one equality. The kind of a number comes from nlohmann's type tag, not from its value: 4.0 stays
// a double and does not turn into the integer 4.
JsonValue from_nlohmann(const nlohmann::json& j) {
  using Type = nlohmann::json::value_t;
  switch (j.type()) {
    case Type::boolean: return JsonValue(j.get<bool>());
    case Type::number_unsigned: return JsonValue(j.get<std::uint64_t>());
    // nlohmann gives this type to integers written with a minus sign, -0 included. JsonValue's
    // int64 constructor stores a non-negative value as u64, so "-0" arrives here as i64 0 and ends
    // up as u64 0.
    case Type::number_integer: return JsonValue(j.get<std::int64_t>());
    case Type::number_float: return JsonValue(j.get<double>());
    case Type::string: return JsonValue(j.get<std::string>());
    case Type::array: {
      JsonArray items;
      for (const nlohmann::json& item : j) items.push_back(from_nlohmann(item));
      return JsonValue(std::move(items));
    }
    case Type::object: {
      JsonObject members;
      for (const auto& [name, value] : j.items()) {
        members.push_back(JsonMember{name, from_nlohmann(value)});
      }
      // nlohmann hands the members over sorted and unique, so JsonValue's constructor finds
      // nothing out of order and keeps the list as it is.
      return JsonValue(std::move(members));
    }
    // Null lands here. A discarded parse result would too, so the caller must rule that out first.
    default: return JsonValue(nullptr);
  }
}

// Random JSON text, seeded so that a failure repeats.
class DocumentGenerator {
 public:
  // The engine's sequence is fixed by the standard, but the distribution in pick() is left to the
  // library, so one seed may give other documents under another standard library.
  explicit DocumentGenerator(std::uint64_t seed) : random_(seed) {}

  std::string document() {
    std::string text = space();
    append_value(text, 0);
    text += space();
    return text;
  }

  // One small damage: a byte dropped, changed or added, or the end cut off.
  std::string damage(std::string text) {
    static constexpr std::string_view kBytes = "{}[],:\"\\/tfnu0-.eE+ x\x01\n";
    // The position may equal the size. Inserting there appends, while the other three cases then
    // leave the text unchanged. For "[1]" and position 1 with the byte ',', the four cases give
    // "[]", "[,]", "[,1]" and "[".
    std::size_t at = pick(text.size() + 1);
    char byte = kBytes[pick(kBytes.size())];
    switch (pick(4)) {
      case 0:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 1:
        if (at < text.size()) text[at] = byte;
        break;
      case 2: text.insert(at, 1, byte); break;
      default: text.resize(at);
    }
    return text;
  }

 private:
  // Returns 0 to n - 1. n must be at least 1: for 0 the upper bound would wrap to the largest
  // size_t, and the result would be useless as an index.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }

  std::string space() {
    static constexpr const char* kSpaces[] = {"", "", "", " ", "\n", " \t\r\n"};
    return kSpaces[pick(std::size(kSpaces))];
  }

  void append_value(std::string& text, int depth) {
    // Below depth 5 the choice includes arrays and objects; from depth 5 on it is scalars only.
    // This ends the recursion and keeps a document to at most 5 nested levels.
    int kinds = depth < 5 ? 6 : 4;
    switch (pick(static_cast<std::size_t>(kinds))) {
      case 0: {
        static constexpr const char* kWords[] = {"null", "true", "false"};
        text += kWords[pick(3)];
        break;
      }
      // Two of the choices lead to numbers, so they come up twice as often as strings.
      case 1:
      case 2: append_number(text); break;
      case 3: append_string(text); break;
      case 4: append_array(text, depth + 1); break;
      default: append_object(text, depth + 1);
    }
  }

  void append_digits(std::string& text, std::size_t count, bool leading) {
    for (std::size_t i = 0; i < count; ++i) {
      // With `leading` the first digit is 1 to 9, because JSON forbids a zero in front of further
      // digits. Fractions and exponents have no such rule, so they pass false.
      text += static_cast<char>('0' + (leading && i == 0 ? 1 + pick(9) : pick(10)));
    }
  }

  void append_number(std::string& text) {
    // Values around the borders between number kinds: 18446744073709551615 still fits u64 and the
    // next integer does not, and -9223372036854775808 is the lowest i64. Others sit at the ends of
    // the double range, where 1e309 overflows and must be refused by both readers.
    static constexpr const char* kEdges[] = {"0",
                                             "-0",
                                             "-0.0",
                                             "18446744073709551615",
                                             "18446744073709551616",
                                             "-9223372036854775808",
                                             "-9223372036854775809",
                                             "1e308",
                                             "1e309",
                                             "-1e309",
                                             "1e-320",
                                             "2.2250738585072014e-308",
                                             "1e-400",
                                             "4.9406564584124654e-324",
                                             "0.1",
                                             "1.7976931348623157e308",
                                             "1.7976931348623159e308",
                                             "123456789012345678901234567890"};
    if (chance(15)) {
      text += kEdges[pick(std::size(kEdges))];
      return;
    }
    if (chance(30)) text += '-';
    if (chance(20)) {
      text += '0';
    } else {
      // Up to 21 digits, while the largest u64 has 20, so some integers are too big for it and
      // must be read as doubles.
      append_digits(text, 1 + pick(21), true);
    }
    if (chance(40)) {
      text += '.';
      append_digits(text, 1 + pick(20), false);
    }
    if (chance(30)) {
      text += chance(50) ? 'e' : 'E';
      if (chance(50)) text += chance(50) ? '-' : '+';
      // Up to three digits allow exponents to 999 either way, which reaches both overflow and
      // underflow. A full path through the steps can give "-12.50E+07".
      append_digits(text, 1 + pick(3), false);
    }
  }

  void append_hex4(std::string& text, unsigned unit) {
    static constexpr char kHex[] = "0123456789abcdefABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned nibble = (unit >> shift) & 0xF;
      // Either case of hex digit.
      text += nibble >= 10 && chance(50) ? kHex[nibble + 6] : kHex[nibble];
    }
  }

  void append_string(std::string& text) {
    static constexpr const char* kPieces[] = {"a",
                                              "b",
                                              "Z",
                                              " ",
                                              "\\\"",
                                              "\\\\",
                                              "\\/",
                                              "\\b",
                                              "\\f",
                                              "\\n",
                                              "\\r",
                                              "\\t",
                                              "\xC3\xA9",
                                              "\xE2\x82\xAC",
                                              "\xF0\x9F\x98\x80",
                                              "\x7F",
                                              "/",
                                              "'",
                                              "<p>"};
    text += '"';
    std::size_t length = pick(12);
    for (std::size_t i = 0; i < length; ++i) {
      if (chance(15)) {
        text += "\\u";
        // Stays below 0xD800, where the surrogates begin, so a unit written alone is a complete
        // character.
        unsigned unit = static_cast<unsigned>(pick(0xD800));
        if (chance(30)) {  // a surrogate pair
          // The high half lies in 0xD800 to 0xDBFF and the low half in 0xDC00 to 0xDFFF. They must
          // be written in this order, as a lone or swapped half would make the document invalid.
          append_hex4(text, 0xD800 + static_cast<unsigned>(pick(0x400)));
          text += "\\u";
          unit = 0xDC00 + static_cast<unsigned>(pick(0x400));
        }
        append_hex4(text, unit);
      } else {
        text += kPieces[pick(std::size(kPieces))];
      }
    }
    text += '"';
  }

  void append_array(std::string& text, int depth) {
    text += '[';
    std::size_t count = pick(5);
    for (std::size_t i = 0; i < count; ++i) {
      // Putting the comma before each element but the first leaves no trailing comma, which JSON
      // refuses.
      if (i > 0) text += ',';
      text += space();
      append_value(text, depth);
      text += space();
    }
    text += ']';
  }

  void append_object(std::string& text, int depth) {
    // Few names, so that duplicates are common.
    static constexpr const char* kNames[] = {"a", "b", "10", "9", "", "\\u0061", "\xC3\xA9", "B"};
    text += '{';
    std::size_t count = pick(5);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      text += space();
      text += '"';
      text += kNames[pick(std::size(kNames))];
      text += '"';
      text += space();
      text += ':';
      text += space();
      append_value(text, depth);
      text += space();
    }
    text += '}';
  }

  std::mt19937_64 random_;
};

// The start of a text for a failure message.
std::string shown(const std::string& text) {
  return text.size() <= 600 ? text : text.substr(0, 600) + "...";
}

// Requires both readers to give the same verdict and, if they accept, the same value. The ASSERT
// macros leave only this function, so callers must check HasFatalFailure() to stop.
void expect_same_reading(const std::string& text) {
  Result<JsonValue> ours = parse_json(text);
  // The last argument turns exceptions off: a syntax error gives a discarded value instead of a
  // throw.
  nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false);
  ASSERT_EQ(ours.ok(), !theirs.is_discarded())
      << "document: " << shown(text)
      << "\nours: " << (ours.ok() ? shown(to_json_text(*ours)) : ours.error());
  // The verdicts are equal by now, so the other reader has a value as well. When both refuse, the
  // reasons are not compared.
  if (ours.ok()) {
    JsonValue expected = from_nlohmann(theirs);
    ASSERT_EQ(*ours, expected) << "document: " << shown(text)
                               << "\nours: " << shown(to_json_text(*ours))
                               << "\nnlohmann: " << shown(to_json_text(expected));
  }
}

// Well-formed documents; only a number too large for a double makes one of
// them fail.
TEST(JsonReaderDifferentialTest, AgreesWithNlohmannOnGeneratedDocuments) {
  DocumentGenerator generator(20261215);
  for (int i = 0; i < 5000; ++i) {
    std::string text = generator.document();
    expect_same_reading(text);
    // Stops at the first mismatch, so that one defect does not print thousands of documents.
    if (HasFatalFailure()) return;
  }
}

TEST(JsonReaderDifferentialTest, AgreesWithNlohmannOnDamagedDocuments) {
  DocumentGenerator generator(4242);
  for (int i = 0; i < 20000; ++i) {
    // The damage may leave the document valid, for instance when a byte is replaced by itself.
    // That is fine, since the test asks for agreement and not for failure.
    std::string text = generator.damage(generator.document());
    // Dropping or overwriting one byte of a multi-byte character is what makes a text fail here.
    // Skipped documents still count towards the 20000 rounds.
    if (!is_valid_utf8(text)) continue;
    expect_same_reading(text);
    if (HasFatalFailure()) return;
  }
}

// Real answers of a MediaWiki site (scripts/wiki/capture-samples).
TEST(JsonReaderDifferentialTest, AgreesWithNlohmannOnSavedWikiAnswers) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(VORNIK_SAMPLES_DIR);
  if (!fs::is_directory(dir)) {
    GTEST_SKIP() << "saved MediaWiki answers not found at " << dir;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Adds the file name to failures raised inside the helper, which knows the text alone.
    SCOPED_TRACE(entry.path().filename().string());
    expect_same_reading(buffer.str());
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace vornik
