#include "protocol/misspelt_keys.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/text/ascii.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"

namespace vornik {
namespace {

// Keys shorter than this, set aside case, "-" and "_", are taken for a
// setting only when they equal it: within one edit of `url` or `kind` lie
// many short names a host may use (`uid`, `ui`, `id`).
constexpr std::size_t FEWEST_LETTERS_FOR_EDITS = 5;

// Characters that show as nothing: the zero-width space, joiners and marks
// (U+200B..U+200F), the word joiner, the byte order mark and the soft hyphen.
bool shows_as_nothing(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF || c == 0x00AD;
}

// The Latin letter a Cyrillic or Greek letter is read as, or 0. The table is
// fixed on purpose: a general confusables list would take a host's own
// non-Latin keys for settings.
char lookalike_latin(char32_t c) {
  struct Lookalike {
    char32_t letter;
    char latin;
  };
  static constexpr Lookalike TABLE[] = {
      // Cyrillic: а е о р с у х ѕ і ј һ ԁ ԛ ԝ and their capitals.
      {0x0430, 'a'},
      {0x0435, 'e'},
      {0x043E, 'o'},
      {0x0440, 'p'},
      {0x0441, 'c'},
      {0x0443, 'y'},
      {0x0445, 'x'},
      {0x0455, 's'},
      {0x0456, 'i'},
      {0x0458, 'j'},
      {0x04BB, 'h'},
      {0x0501, 'd'},
      {0x051B, 'q'},
      {0x051D, 'w'},
      {0x0410, 'A'},
      {0x0415, 'E'},
      {0x041E, 'O'},
      {0x0420, 'P'},
      {0x0421, 'C'},
      {0x0423, 'Y'},
      {0x0425, 'X'},
      {0x0405, 'S'},
      {0x0406, 'I'},
      {0x0408, 'J'},
      {0x04BA, 'H'},
      {0x0500, 'D'},
      {0x051A, 'Q'},
      {0x051C, 'W'},
      // Greek: ο ν α ι κ τ and Α Β Ε Η Ι Κ Μ Ν Ο Ρ Τ Χ Υ Ζ.
      {0x03BF, 'o'},
      {0x03BD, 'v'},
      {0x03B1, 'a'},
      {0x03B9, 'i'},
      {0x03BA, 'k'},
      {0x03C4, 't'},
      {0x0391, 'A'},
      {0x0392, 'B'},
      {0x0395, 'E'},
      {0x0397, 'H'},
      {0x0399, 'I'},
      {0x039A, 'K'},
      {0x039C, 'M'},
      {0x039D, 'N'},
      {0x039F, 'O'},
      {0x03A1, 'P'},
      {0x03A4, 'T'},
      {0x03A7, 'X'},
      {0x03A5, 'Y'},
      {0x0396, 'Z'},
  };
  for (const Lookalike& entry : TABLE) {
    if (entry.letter == c) return entry.latin;
  }
  return 0;
}

bool is_white_space(char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  std::string encoded;
  append_utf8(encoded, c);
  return white_space_length_at(encoded, 0) == encoded.size();
}

// The characters of `key` as they read: see reads_as. A byte that is not
// well-formed UTF-8 stays one character of its own.
std::u32string read_characters(std::string_view key) {
  std::u32string out;
  for (std::size_t i = 0; i < key.size();) {
    char32_t c = 0;
    std::size_t length = decode_utf8_at(key, i, c);
    if (length == 0) {
      c = 0xDC00 + static_cast<unsigned char>(key[i]);  // no character decodes to this
      length = 1;
    }
    i += length;
    if (shows_as_nothing(c)) continue;
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;  // full-width ASCII
    if (char latin = lookalike_latin(c)) c = static_cast<char32_t>(latin);
    out += c;
  }
  // Trimmed once the invisible characters are gone, so that none of them
  // hides white space at an end ("space\u00a0\u200b").
  while (!out.empty() && is_white_space(out.back())) out.pop_back();
  std::size_t first = 0;
  while (first < out.size() && is_white_space(out[first])) ++first;
  return out.substr(first);
}

// The key as read, in small ASCII letters without "-" and "_".
std::u32string folded(std::string_view key) {
  std::u32string out;
  for (char32_t c : read_characters(key)) {
    if (c == '-' || c == '_') continue;
    out += (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  }
  return out;
}

// Whether `a` becomes `b` by one insertion, deletion, change, or swap of two
// neighbouring characters (characters, not bytes: "spacé" is one change
// from "space").
bool within_one_edit(std::u32string_view a, std::u32string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;  // equal, or one appended
  if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;  // one changed
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!is_ascii_alphanumeric(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// The key as TOML writes it: bare when it can be, else in double quotes with
// every character outside printable ASCII as \uXXXX, so that a key which
// reads as `space` but is not it shows where it differs.
std::string written_key(std::string_view key) {
  if (is_bare_key(key)) return std::string(key);
  std::string out = "\"";
  for (std::size_t i = 0; i < key.size();) {
    char32_t c = 0;
    std::size_t length = decode_utf8_at(key, i, c);
    if (length == 0) {  // toml++ hands only UTF-8 keys; kept printable anyway
      out += escape_for_print(key.substr(i, 1));
      ++i;
      continue;
    }
    i += length;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out + "\"";
}

bool is_setting(std::string_view key, std::span<const std::string_view> keys) {
  for (std::string_view setting : keys) {
    if (key == setting) return true;
  }
  return false;
}

// The setting `key` names inside a table: itself, or the one it is taken for.
std::optional<std::string_view> named_setting(std::string_view key,
                                              std::span<const std::string_view> keys) {
  for (std::string_view setting : keys) {
    if (key == setting) return setting;
  }
  return taken_for(key, keys);
}

Failure not_a_setting(const std::string& shown_key, std::string_view setting) {
  return Failure{"`" + shown_key + "` is not a setting of vornik; did you mean `" +
                 std::string(setting) + "`?"};
}

bool present_at_top(const RunFile& run_file, std::string_view setting) {
  if (setting == "corpus") return true;
  if (setting == "cursor" && run_file.cursor) return true;
  return has_setting(run_file, setting);
}

// The dotted path of a nested key, each key written as the run file would.
std::string written_path(const NestedKey& nested) {
  std::string path;
  for (std::string_view key : nested.keys) {
    if (!path.empty()) path += '.';
    path += written_key(key);
  }
  return path;
}

}  // namespace

std::string reads_as(std::string_view key) {
  std::string out;
  for (char32_t c : read_characters(key)) {
    if (c >= 0xDC80 && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);
    } else {
      append_utf8(out, c);
    }
  }
  return out;
}

std::optional<std::string_view> taken_for(std::string_view key,
                                          std::span<const std::string_view> keys) {
  if (is_setting(key, keys)) return std::nullopt;
  std::u32string folded_key = folded(key);
  for (std::string_view setting : keys) {
    if (folded(setting) == folded_key) return setting;
  }
  for (std::string_view setting : keys) {
    std::u32string folded_setting = folded(setting);
    if (folded_setting.size() >= FEWEST_LETTERS_FOR_EDITS &&
        within_one_edit(folded_key, folded_setting)) {
      return setting;
    }
  }
  return std::nullopt;
}

Status refuse_misspelt_keys(const RunFile& run_file, std::span<const std::string_view> keys) {
  for (std::string_view key : top_level_keys(run_file)) {
    if (std::optional<std::string_view> setting = taken_for(key, keys)) {
      return not_a_setting(written_key(key), *setting);
    }
  }
  for (const NestedKey& nested : nested_keys(run_file)) {
    std::optional<std::string_view> setting = named_setting(nested.keys.back(), keys);
    if (setting && !present_at_top(run_file, *setting)) {
      return not_a_setting(written_path(nested), *setting);
    }
  }
  return {};
}

}  // namespace vornik
