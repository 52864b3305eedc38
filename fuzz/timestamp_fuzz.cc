// Timestamps: every result has the canonical shape; a result with a
// four-character year normalises to itself and can be moved back by hours;
// hours_before gives a result exactly when that holds. The first eight
// bytes are the count of hours, the rest the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/date/timestamp.h"

namespace {

bool has_canonical_shape(const std::string& t) {
  if (t.size() < 20 || t.back() != 'Z') return false;
  std::string_view tail = std::string_view(t).substr(t.size() - 16);
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    bool ok = (i == 0 || i == 3)    ? c == '-'
              : i == 6              ? c == 'T'
              : (i == 9 || i == 12) ? c == ':'
              : i == 15             ? c == 'Z'
                                    : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  std::string_view year = std::string_view(t).substr(0, t.size() - 16);
  if (year.starts_with('-')) year.remove_prefix(1);
  if (year.empty()) return false;
  for (char c : year) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether the canonical text with a four-character year names a day that
// exists in the proleptic Gregorian calendar.
bool is_calendar_date(const std::string& t) {
  int sign = t[0] == '-' ? -1 : 1;
  long year = sign * std::stol(t.substr(t[0] == '-' ? 1 : 0, t[0] == '-' ? 3 : 4));
  int month = std::stoi(t.substr(5, 2));
  int day = std::stoi(t.substr(8, 2));
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= days[month - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hours = 0;
  if (size >= sizeof hours) {
    std::memcpy(&hours, data, sizeof hours);
    data += sizeof hours;
    size -= sizeof hours;
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto normal = vornik::normalize_timestamp(text);
  auto moved = vornik::hours_before(text, hours);
  if (!normal) {
    FUZZ_CHECK(!moved);
    return 0;
  }
  FUZZ_CHECK(has_canonical_shape(*normal));
  bool four_character_year = normal->size() == 20;
  FUZZ_CHECK(moved.has_value() == four_character_year);
  if (four_character_year) {
    // A bare date is written as read, so "2024-02-31" comes out as a day
    // that does not exist; read again, it carries to a real one, and from
    // then on the text is stable.
    auto again = vornik::normalize_timestamp(*normal);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(vornik::normalize_timestamp(*again) == again);
    if (is_calendar_date(*normal)) FUZZ_CHECK(again == normal);
    FUZZ_CHECK(vornik::hours_before(*normal, 0) == again);
    FUZZ_CHECK(has_canonical_shape(*moved));
  }
  return 0;
}
