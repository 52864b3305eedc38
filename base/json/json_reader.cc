#include "base/json/json_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/text/ascii.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// Why reading stopped.
enum class Fault {
  eof_value,
  eof_list,
  eof_object,
  eof_string,
  expected_value,
  expected_ident,
  expected_colon,
  expected_comma_or_bracket,
  expected_comma_or_brace,
  expected_quote,
  key_not_a_string,
  trailing_comma,
  trailing_characters,
  control_character,
  invalid_escape,
  unexpected_end_of_hex_escape,
  invalid_unicode_code_point,
  lone_leading_surrogate,
  invalid_number,
  number_out_of_range,
  recursion_limit,
};

FailureText fault_text(Fault fault) {
  switch (fault) {
    case Fault::eof_value: return "EOF while parsing a value";
    case Fault::eof_list: return "EOF while parsing a list";
    case Fault::eof_object: return "EOF while parsing an object";
    case Fault::eof_string: return "EOF while parsing a string";
    case Fault::expected_value: return "expected value";
    case Fault::expected_ident: return "expected ident";
    case Fault::expected_colon: return "expected `:`";
    case Fault::expected_comma_or_bracket: return "expected `,` or `]`";
    case Fault::expected_comma_or_brace: return "expected `,` or `}`";
    case Fault::expected_quote: return "expected `\"`";
    case Fault::key_not_a_string: return "key must be a string";
    case Fault::trailing_comma: return "trailing comma";
    case Fault::trailing_characters: return "trailing characters";
    case Fault::control_character:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Fault::invalid_escape: return "invalid escape";
    case Fault::unexpected_end_of_hex_escape: return "unexpected end of hex escape";
    case Fault::invalid_unicode_code_point: return "invalid unicode code point";
    case Fault::lone_leading_surrogate: return "lone leading surrogate in hex escape";
    case Fault::invalid_number: return "invalid number";
    case Fault::number_out_of_range: return "number out of range";
    case Fault::recursion_limit: return "recursion limit exceeded";
  }
  return "";
}

bool is_json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Bytes that end a plain run inside a string: the closing quote, a backslash,
// and the control characters, which must be escaped.
bool ends_plain_run(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

// The first byte in [p, end) for which ends_plain_run holds, or end. Looks at
// eight bytes per step: for each of the three tests the subtraction trick
// sets the high bit of every matching byte, and only bytes above a match can
// get a false mark from a borrow, so the lowest mark is always a real match.
const char* skip_plain_run(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGH = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::uint64_t quote = w ^ (ONES * '"');
      std::uint64_t backslash = w ^ (ONES * '\\');
      std::uint64_t marks =
          ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((w - ONES * 0x20) & ~w);
      marks &= HIGH;
      if (marks != 0) return p + (std::countr_zero(marks) >> 3);
      p += 8;
    }
  }
  while (p < end && !ends_plain_run(*p)) ++p;
  return p;
}

// The number of elements (or members) of every array and object of the
// text, in the order of their opening brackets, from one forward pass that
// skips strings. The reader sizes each container from it once, so no list is
// ever grown by copying or built twice. An array element is counted where a
// value starts after "[" or ","; an object member where ":" follows a string
// that came after "{" or ",". For valid JSON the counts are exact. For text
// that is not, they are only sizes, and never larger than the text allows:
// each counted element takes at least two bytes ("0,"), each member four
// ("\"\":" and ","), so wrong counts cost no more than right ones.
std::vector<std::uint32_t> count_elements(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  std::vector<std::uint32_t> counts;
  counts.reserve(static_cast<std::size_t>(std::count(p, end, '[') + std::count(p, end, '{')));
  struct Open {
    std::size_t index;
    bool object;
    bool expecting = true;  // after the bracket or a comma
    bool have_key = false;  // an object's key, awaiting its ":"
  };
  // Deeper text fails with "recursion limit exceeded" before any container
  // past the limit is read, so counting stops there.
  Open open[JSON_NESTING_LIMIT + 1];
  std::size_t depth = 0;
  auto count = [&](const Open& o) {
    if (counts[o.index] < UINT32_MAX) ++counts[o.index];
  };
  // A byte that starts a value (or, in an object, a key).
  auto value_starts = [&](bool is_string) {
    if (depth == 0) return;
    Open& o = open[depth - 1];
    if (!o.expecting) return;
    o.expecting = false;
    if (!o.object) {
      count(o);
    } else if (is_string) {
      o.have_key = true;
    }
  };
  while (p < end) {
    char c = *p;
    if (c == '"') {
      value_starts(true);
      ++p;
      for (;;) {
        p = skip_plain_run(p, end);
        if (p == end || *p == '"') break;
        p += (*p == '\\' && end - p > 1) ? 2 : 1;
      }
      if (p < end) ++p;
      continue;
    }
    ++p;
    if (is_json_space(c)) continue;
    if (c == ',') {
      if (depth > 0) {
        open[depth - 1].expecting = true;
        open[depth - 1].have_key = false;
      }
    } else if (c == ':') {
      if (depth > 0 && open[depth - 1].have_key) {
        open[depth - 1].have_key = false;
        count(open[depth - 1]);
      }
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    } else {
      value_starts(false);
      if (c == '[' || c == '{') {
        if (depth == JSON_NESTING_LIMIT + 1) break;
        open[depth++] = Open{counts.size(), c == '{', true, false};
        counts.push_back(0);
      }
    }
  }
  return counts;
}

// "at line {L} column {C}" for the byte at `at`, or for the end of the text
// when `at` is text.size(). See the header for how lines and columns count.
FailureText describe_position(std::string_view text, std::size_t at) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  std::size_t stop = at < text.size() ? at + 1 : text.size();
  std::size_t column = 0;
  for (std::size_t i = line_start; i < stop; ++i) {
    if (!is_continuation_byte(text[i])) ++column;
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// A recursive-descent reader. Recursion is bounded by the nesting limit, so
// deep input costs at most JSON_NESTING_LIMIT frames before it fails.
class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        element_counts_(count_elements(text)) {}

  Result<JsonValue> read_document() {
    JsonValue value;
    if (!read_value(value)) return failure();
    skip_space();
    if (p_ != end_) {
      fail(Fault::trailing_characters, p_);
      return failure();
    }
    return value;
  }

 private:
  // Records the failure at the byte `at` (end_ for the end of the input).
  bool fail(Fault fault, const char* at) {
    fault_ = fault;
    fail_at_ = at;
    return false;
  }
  bool fail_at_end(Fault fault) { return fail(fault, end_); }

  Failure failure() const {
    std::string_view text(begin_, static_cast<std::size_t>(end_ - begin_));
    return Failure{fault_text(fault_) +
                   describe_position(text, static_cast<std::size_t>(fail_at_ - begin_))};
  }

  void skip_space() {
    while (p_ < end_ && is_json_space(*p_)) ++p_;
  }

  bool read_value(JsonValue& out) {
    skip_space();
    if (p_ == end_) return fail_at_end(Fault::eof_value);
    switch (*p_) {
      case '{': return read_object(out);
      case '[': return read_array(out);
      case '"': {
        std::string s;
        if (!read_string(s)) return false;
        out = JsonValue(std::move(s));
        return true;
      }
      case 't': return read_literal("true", JsonValue(true), out);
      case 'f': return read_literal("false", JsonValue(false), out);
      case 'n': return read_literal("null", JsonValue(nullptr), out);
      default:
        if (*p_ == '-' || is_decimal_digit(*p_)) return read_number(out);
        return fail(Fault::expected_value, p_);
    }
  }

  bool read_literal(std::string_view word, JsonValue value, JsonValue& out) {
    for (char c : word) {
      if (p_ == end_) return fail_at_end(Fault::eof_value);
      if (*p_ != c) return fail(Fault::expected_ident, p_);
      ++p_;
    }
    out = std::move(value);
    return true;
  }

  // Past the opening bracket; `elements` is the container's size as
  // counted before reading.
  bool enter_container(std::size_t& elements) {
    if (++depth_ > JSON_NESTING_LIMIT) {
      return fail(Fault::recursion_limit, p_);
    }
    elements = next_container_ < element_counts_.size() ? element_counts_[next_container_] : 0;
    ++next_container_;
    ++p_;  // the opening bracket
    return true;
  }

  bool read_array(JsonValue& out) {
    std::size_t elements = 0;
    if (!enter_container(elements)) return false;
    JsonArray items;
    items.reserve(elements);
    skip_space();
    if (p_ == end_) return fail_at_end(Fault::eof_list);
    if (*p_ != ']') {
      for (;;) {
        items.emplace_back();
        if (!read_value(items.back())) return false;
        skip_space();
        if (p_ == end_) return fail_at_end(Fault::eof_list);
        if (*p_ == ']') break;
        if (*p_ != ',') return fail(Fault::expected_comma_or_bracket, p_);
        ++p_;
        skip_space();
        if (p_ < end_ && *p_ == ']') return fail(Fault::trailing_comma, p_);
      }
    }
    ++p_;  // ']'
    --depth_;
    out = JsonValue(std::move(items));
    return true;
  }

  // Where a member name should start: a byte that begins some other kind of
  // value is a key of the wrong kind; anything else is not a key at all.
  bool fail_key(const char* at) {
    char c = *at;
    bool value_start =
        c == '{' || c == '[' || c == '-' || is_decimal_digit(c) || c == 't' || c == 'f' || c == 'n';
    return fail(value_start ? Fault::key_not_a_string : Fault::expected_quote, at);
  }

  bool read_object(JsonValue& out) {
    std::size_t elements = 0;
    if (!enter_container(elements)) return false;
    JsonObject members;
    members.reserve(elements);
    skip_space();
    if (p_ == end_) return fail_at_end(Fault::eof_object);
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') return fail_key(p_);
        members.emplace_back();
        JsonMember& m = members.back();
        if (!read_string(m.name)) return false;
        skip_space();
        if (p_ == end_) return fail_at_end(Fault::eof_object);
        if (*p_ != ':') return fail(Fault::expected_colon, p_);
        ++p_;
        if (!read_value(m.value)) return false;
        skip_space();
        if (p_ == end_) return fail_at_end(Fault::eof_object);
        if (*p_ == '}') break;
        if (*p_ != ',') return fail(Fault::expected_comma_or_brace, p_);
        ++p_;
        skip_space();
        if (p_ == end_) return fail_at_end(Fault::eof_object);
        if (*p_ == '}') return fail(Fault::trailing_comma, p_);
      }
    }
    ++p_;  // '}'
    --depth_;
    sort_members(members, member_order_[static_cast<std::size_t>(depth_) + 1]);
    out = JsonValue(std::move(members));
    return true;
  }

  // Puts the members in name order, each name once with its last value, in
  // place: the object constructor then keeps the vector as it is. The sort
  // runs on indexes; `order` is the previous object of this level's sorted
  // order, and objects of one level tend to share their member order (the
  // pages of a listing), so starting from it the insertion sort usually only
  // confirms it.
  void sort_members(JsonObject& members, std::vector<std::uint32_t>& order) {
    std::size_t n = members.size();
    if (order.size() != n) {
      order.resize(n);
      for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    }
    // Equal names keep their order in the text, whatever the start order.
    auto before = [&members](std::uint32_t a, std::uint32_t b) {
      const std::string& x = members[a].name;
      const std::string& y = members[b].name;
      return name_less(x, y) || (a < b && x == y);
    };
    if (n <= 32) {
      for (std::size_t i = 1; i < n; ++i) {
        std::uint32_t moving = order[i];
        std::size_t j = i;
        for (; j > 0 && before(moving, order[j - 1]); --j) order[j] = order[j - 1];
        order[j] = moving;
      }
    } else {
      std::sort(order.begin(), order.end(), before);
    }
    permute_work_.assign(order.begin(), order.end());
    permute(members, permute_work_);
    // Of equal names the last one came last in the text.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (k + 1 < n && members[k].name == members[k + 1].name) continue;
      if (kept != k) members[kept] = std::move(members[k]);
      ++kept;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  }

  // members[k] becomes the old members[order[k]], following each cycle of
  // the permutation with one member held aside. `order` is used up as the
  // record of what has moved.
  static void permute(JsonObject& members, std::vector<std::uint32_t>& order) {
    std::size_t n = members.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (order[k] == k) continue;
      JsonMember held = std::move(members[k]);
      std::size_t j = k;
      for (;;) {
        std::size_t source = order[j];
        order[j] = static_cast<std::uint32_t>(j);
        if (source == k) {
          members[j] = std::move(held);
          break;
        }
        members[j] = std::move(members[source]);
        j = source;
      }
    }
  }

  // Byte order, deciding on the first byte where it can.
  static bool name_less(const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty() && a[0] != b[0]) {
      return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    }
    return a < b;
  }

  // p_ is at the opening quote; on success it is just past the closing one.
  bool read_string(std::string& out) {
    ++p_;
    const char* run = p_;
    p_ = skip_plain_run(p_, end_);
    if (p_ < end_ && *p_ == '"') {  // the usual case: nothing escaped
      out.assign(run, static_cast<std::size_t>(p_ - run));
      ++p_;
      return true;
    }
    for (;;) {
      p_ = skip_plain_run(p_, end_);
      if (p_ == end_) return fail_at_end(Fault::eof_string);
      if (*p_ == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (*p_ != '\\') return fail(Fault::control_character, p_);
      out.append(run, p_);
      if (!read_escape(out)) return false;
      run = p_;
    }
  }

  // p_ is at the backslash; on success it is just past the escape.
  bool read_escape(std::string& out) {
    ++p_;
    if (p_ == end_) return fail_at_end(Fault::eof_string);
    char c = *p_;
    switch (c) {
      case '"':
      case '\\':
      case '/': out += c; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': ++p_; return read_unicode_escape(out);
      default: return fail(Fault::invalid_escape, p_);
    }
    ++p_;
    return true;
  }

  // Four hex digits at p_; leaves p_ past them.
  bool read_hex4(std::uint32_t& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return fail_at_end(Fault::eof_string);
      int h = hex_digit_value(*p_);
      if (h < 0) return fail(Fault::unexpected_end_of_hex_escape, p_);
      unit = unit * 16 + static_cast<std::uint32_t>(h);
      ++p_;
    }
    return true;
  }

  // p_ is just past "\u". A UTF-16 surrogate pair written as two escapes
  // makes one character; a surrogate without its partner is refused.
  bool read_unicode_escape(std::string& out) {
    std::uint32_t unit;
    if (!read_hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return fail(Fault::invalid_unicode_code_point, p_ - 1);
    }
    if (unit < 0xD800 || unit > 0xDBFF) {
      append_utf8(out, unit);
      return true;
    }
    for (char expected : {'\\', 'u'}) {
      if (p_ == end_) return fail_at_end(Fault::eof_string);
      if (*p_ != expected) {
        return fail(Fault::lone_leading_surrogate, p_);
      }
      ++p_;
    }
    std::uint32_t low;
    if (!read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) {
      return fail(Fault::lone_leading_surrogate, p_ - 1);
    }
    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    return true;
  }

  // p_ is at "-" or a digit.
  bool read_number(JsonValue& out) {
    const char* start = p_;
    bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return fail_at_end(Fault::eof_value);
    const char* int_start = p_;
    if (*p_ == '0') {
      ++p_;
      if (p_ < end_ && is_decimal_digit(*p_)) return fail(Fault::invalid_number, p_);
    } else if (is_decimal_digit(*p_)) {
      while (p_ < end_ && is_decimal_digit(*p_)) ++p_;
    } else {
      return fail(Fault::invalid_number, p_);
    }
    const char* int_end = p_;
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (!skip_digits()) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!skip_digits()) return false;
    }
    if (integral && store_integer(int_start, int_end, negative, out)) {
      return true;
    }
    return store_double(start, out);
  }

  // One or more digits at p_.
  bool skip_digits() {
    if (p_ == end_) return fail_at_end(Fault::eof_value);
    if (!is_decimal_digit(*p_)) return fail(Fault::invalid_number, p_);
    while (p_ < end_ && is_decimal_digit(*p_)) ++p_;
    return true;
  }

  // False when the digits do not fit the integer kinds; then the number is
  // read as a float.
  static bool store_integer(const char* first, const char* last, bool negative, JsonValue& out) {
    std::uint64_t magnitude = 0;
    for (const char* q = first; q < last; ++q) {
      auto digit = static_cast<std::uint64_t>(*q - '0');
      if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
          __builtin_add_overflow(magnitude, digit, &magnitude)) {
        return false;
      }
    }
    if (!negative) {
      out = JsonValue(magnitude);
    } else if (magnitude <= (std::uint64_t{1} << 63)) {
      // Two's complement: the magnitude 2^63 is INT64_MIN itself.
      out = JsonValue(static_cast<std::int64_t>(0 - magnitude));
    } else {
      return false;
    }
    return true;
  }

  // [start, p_) is a well-formed JSON number.
  bool store_double(const char* start, JsonValue& out) {
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      if (overflows(start, p_)) return fail(Fault::number_out_of_range, p_ - 1);
      d = *start == '-' ? -0.0 : 0.0;  // too small: rounds to zero
    } else if (ec != std::errc() || ptr != p_) {
      return fail(Fault::invalid_number, start);
    }
    out = JsonValue(d);
    return true;
  }

  // For a number that does not fit a double: whether it is too large (rather
  // than too close to zero), judged by the decimal exponent of its first
  // significant digit.
  static bool overflows(const char* first, const char* last) {
    const char* q = first;
    if (*q == '-') ++q;
    long long magnitude = 0;
    bool seen_significant = false;
    for (; q < last && is_decimal_digit(*q); ++q) {
      if (*q != '0') seen_significant = true;
      if (seen_significant) ++magnitude;
    }
    if (q < last && *q == '.') {
      for (++q; q < last && is_decimal_digit(*q); ++q) {
        if (seen_significant) continue;
        if (*q != '0') {
          seen_significant = true;
        } else {
          --magnitude;
        }
      }
    }
    long long exponent = 0;
    if (q < last && (*q == 'e' || *q == 'E')) {
      ++q;
      bool negative = q < last && *q == '-';
      if (q < last && (*q == '+' || *q == '-')) ++q;
      for (; q < last; ++q) {
        if (exponent < 1000000000) exponent = exponent * 10 + (*q - '0');
      }
      if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
  }

  // The sorted member order of the last object read at each nesting level.
  using MemberOrder = std::vector<std::uint32_t>;

  const char* begin_;
  const char* p_;
  const char* end_;
  int depth_ = 0;
  std::vector<std::uint32_t> element_counts_;
  std::size_t next_container_ = 0;
  std::vector<MemberOrder> member_order_ =
      std::vector<MemberOrder>(static_cast<std::size_t>(JSON_NESTING_LIMIT) + 2);
  // A copy of an object's sorted order for permute to use up, kept between
  // objects so that it is allocated once per document, not once per object.
  std::vector<std::uint32_t> permute_work_;
  Fault fault_ = Fault::expected_value;
  const char* fail_at_ = nullptr;
};

}  // namespace

Result<JsonValue> parse_json(std::string_view text) { return Reader(text).read_document(); }

}  // namespace vornik
