// The messages of the output stream and the one operation that writes them.
// Each message is one line of compact JSON whose first member "t" names it.
#ifndef VORNIK_PROTOCOL_RECORD_H_
#define VORNIK_PROTOCOL_RECORD_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "base/json/json_value.h"
#include "base/result.h"

namespace vornik {

enum class AddressSpace { global, per_corpus };

struct FullTextIndexing {};
struct KeywordIndexing {
  std::uint64_t terms = 0;
};
using Indexing = std::variant<KeywordIndexing, FullTextIndexing>;

struct Hello {
  std::uint32_t interface = 0;
  std::string adapter;
  bool ends = false;
  bool divisible = false;
  AddressSpace address_space = AddressSpace::global;
  Indexing indexing = FullTextIndexing{};
  std::string catalog_version;
};

struct Doc {
  std::string address;
  std::string text;
  std::optional<std::string> title;
  std::optional<std::string> published;
  std::optional<std::string> language;
  std::optional<std::string> url;
  // Written in key order; left out when empty.
  std::map<std::string, JsonValue> extra;
};

struct DeleteRecord {
  std::string address;
};
struct SkipRecord {
  std::string address;
  std::string reason;
};
struct MarkRecord {
  std::string cursor;
};
struct DoneRecord {
  bool complete = false;
};

using Record = std::variant<Hello, Doc, DeleteRecord, SkipRecord, MarkRecord, DoneRecord>;

// Writes the record as one line on `out` (standard output unless a test
// passes another stream), holding the stream's lock for the whole line. The
// bytes go straight into the stream's buffer; with standard output line
// buffered, the line reaches the reader when its line feed is written.
// Fails with the system's description of the first failed write (such as a
// reader of the stream that has gone); the line may then be incomplete.
Status write_record(const Record& record, std::FILE* out = stdout);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_RECORD_H_
