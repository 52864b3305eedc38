/*
 * Writes and reads the two cursor forms as plain text, keeping no state. Reading a resume cursor
 * undoes the writing in a fixed order: split at bars, split each member at its colon, and only
 * then decode. That works because encoding leaves no bare bar or colon inside a name or value.
 * Both readers accept a time only through is_wiki_time, and give nothing at the first part that
 * does not fit.
 */
#include "src/mediawiki/mediawiki_cursor.h"

#include <utility>

#include "src/date/timestamp.h"

namespace vornik {
namespace {

constexpr std::size_t TIME_BYTES = 20;  // YYYY-MM-DDTHH:MM:SSZ

// A time of the wiki's form that is one of the calendar: it reads back as
// itself.
bool is_wiki_time(std::string_view text) {
  return has_canonical_form(text) && normalize_timestamp(text) == text;
}

constexpr std::string_view RESUME_WORD = "resume";

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Every byte but the unreserved ones as %XX.
std::string encoded(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned so that the shift below gives 0 to 15 for those above 0x7F
  // too; `|`, 0x7C, becomes %7C.
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

// Lower-case digits are read as well, though `encoded` writes only upper-case ones; -1 marks any
// other byte.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text `part` encodes; nothing when it holds a byte `encoded` never
// writes, or a `%` without two hex digits.
std::optional<std::string> decoded(std::string_view part) {
  std::string out;
  for (std::size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    if (c == '%') {
      // Both digits must lie inside the part: in "B%2" the `%` is at 1 and 1 + 2 reaches the size
      // 3, so it is refused.
      if (i + 2 >= part.size()) return std::nullopt;
      int high = hex_digit(part[i + 1]);
      int low = hex_digit(part[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
      continue;
    }
    if (!is_unreserved(static_cast<unsigned char>(c))) return std::nullopt;
    out += c;
  }
  return out;
}

std::vector<std::string_view> split_at_bars(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = text.find('|', start);
    // Without a further bar the count is huge and substr stops at the end of the text. A text with
    // n bars gives n + 1 parts, some perhaps empty, all borrowing from `text`.
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

}  // namespace

bool starts_a_batch(const std::vector<std::pair<std::string, std::string>>& members) {
  bool listing_point = false;
  for (const auto& [name, value] : members) {
    if (name == "gapcontinue") {
      listing_point = true;
    } else if (name != "continue") {
      return false;
    }
  }
  // An empty list gives false, as it names no point in the listing.
  return listing_point;
}

std::string resume_cursor(const ResumePoint& point) {
  std::string cursor(RESUME_WORD);
  // The times go in unencoded: their colons would become %3A, and read_resume_cursor checks these
  // parts without decoding them.
  cursor += '|' + point.began.changes + '|' + point.began.anchor + '|' + encoded(point.name_space);
  for (const auto& [name, value] : point.members) {
    cursor += '|' + encoded(name) + ':' + encoded(value);
  }
  return cursor;
}

std::optional<ResumePoint> read_resume_cursor(std::string_view cursor) {
  std::vector<std::string_view> parts = split_at_bars(cursor);
  // Five parts are the least: the word, two times, the namespace and one member. The size is
  // tested first, which makes the fixed indexes below valid.
  if (parts.size() < 5 || parts[0] != RESUME_WORD) return std::nullopt;
  if (!is_wiki_time(parts[1]) || !is_wiki_time(parts[2])) return std::nullopt;
  ResumePoint point;
  point.began = MediaWikiCursor{std::string(parts[1]), std::string(parts[2])};
  std::optional<std::string> name_space = decoded(parts[3]);
  if (!name_space || name_space->empty()) return std::nullopt;
  point.name_space = std::move(*name_space);
  for (std::size_t i = 4; i < parts.size(); ++i) {
    // The first colon ends the name. A second bare one would fall in the value, where `decoded`
    // refuses it.
    std::size_t colon = parts[i].find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::optional<std::string> name = decoded(parts[i].substr(0, colon));
    std::optional<std::string> value = decoded(parts[i].substr(colon + 1));
    if (!name || name->empty() || !value) return std::nullopt;
    point.members.emplace_back(std::move(*name), std::move(*value));
  }
  return point;
}

std::optional<MediaWikiCursor> read_cursor(std::string_view cursor) {
  // Two times of 20 bytes and a bar make 41, with the bar at index 20 and the anchor from 21 on.
  // The size is tested before the bar is looked at, so a short cursor is never indexed past its
  // end.
  if (cursor.size() == 2 * TIME_BYTES + 1 && cursor[TIME_BYTES] == '|') {
    std::string_view changes = cursor.substr(0, TIME_BYTES);
    std::string_view anchor = cursor.substr(TIME_BYTES + 1);
    if (is_wiki_time(changes) && is_wiki_time(anchor)) {
      return MediaWikiCursor{std::string(changes), std::string(anchor)};
    }
  }
  if (is_wiki_time(cursor)) return MediaWikiCursor{std::string(cursor), std::string(cursor)};
  return std::nullopt;
}

// Joins the halves without checking them; read_cursor takes the result back only if both are times
// of the wiki's form.
std::string two_part_cursor(std::string_view changes, std::string_view anchor) {
  std::string cursor(changes);
  cursor += '|';
  cursor += anchor;
  return cursor;
}

}  // namespace vornik
