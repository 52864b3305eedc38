// Feeds arbitrary text as a MediaWiki time: it is taken exactly when it has
// the wiki's form YYYY-MM-DDTHH:MM:SSZ (so that a cursor written from it is
// always a plain, sortable ASCII text), and refused with one printable line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/json_value.h"
#include "fuzz/fuzz_check.h"
#include "src/date/timestamp.h"
#include "src/mediawiki/mediawiki_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  bool form = vornik::has_canonical_form(text);
  if (form) {
    FUZZ_CHECK(text.size() == 20 && text[4] == '-' && text[10] == 'T' && text[19] == 'Z');
    for (char c : text) FUZZ_CHECK(c >= '-' && c <= 'Z');
  }
  vornik::JsonValue entry(vornik::JsonObject{{"timestamp", vornik::JsonValue(text)}});
  vornik::Result<std::optional<std::string>> time = vornik::wiki_time_at(entry, "timestamp");
  FUZZ_CHECK(time.ok() == form);
  if (time.ok()) {
    FUZZ_CHECK(**time == text);
  } else {
    for (char c : time.error()) {
      unsigned char b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b >= 0x20 && b != 0x7F);
    }
  }
  return 0;
}
