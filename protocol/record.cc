/*
 * Writes one record as one line of JSON, piece by piece into a stdio stream, without building the
 * line in memory first. write_record takes the stream's lock, and std::visit picks the write_body
 * overload for the record's type. Each body opens the object with write_tag, adds members through
 * the small helpers and leaves the object open for write_record to close. The sink they share
 * keeps the first error number, which becomes the Failure text once the lock is released.
 */
#include "protocol/record.h"

#include <stdio.h>

#include <cerrno>

#include "base/json/json_writer.h"
#include "base/os/os_error.h"

namespace vornik {
namespace {

// Writes into a locked stdio stream and remembers the first failure.
class LockedStreamSink {
 public:
  // The caller must hold the stream's lock while it appends, since the unlocked stdio calls take
  // none.
  explicit LockedStreamSink(std::FILE* out) : out_(out) {}

  void append(std::string_view s) {
    if (errno_ != 0 || s.empty()) return;
    errno = 0;
    // A line-buffered stream may report a failed flush only through its
    // error flag, so both are checked.
    if (fwrite_unlocked(s.data(), 1, s.size(), out_) != s.size() || ferror_unlocked(out_)) {
      // errno may still be 0 here, as when the error flag was set before this write; EIO stands
      // in, because 0 in errno_ means no failure.
      errno_ = errno != 0 ? errno : EIO;
    }
  }
  int error() const { return errno_; }

 private:
  std::FILE* out_;
  int errno_ = 0;
};

// The comma comes first, so this is valid only after write_tag has written the first member.
template <typename Sink>
void member_key(Sink& sink, std::string_view key) {
  sink.append(",");
  write_json_string(sink, key);
  sink.append(":");
}

template <typename Sink>
void text_member(Sink& sink, std::string_view key, std::string_view value) {
  member_key(sink, key);
  write_json_string(sink, value);
}

// An absent value leaves the member out instead of writing null; a present but empty string is
// still written as "".
template <typename Sink>
void optional_member(Sink& sink, std::string_view key, const std::optional<std::string>& value) {
  if (value) text_member(sink, key, *value);
}

template <typename Sink>
void bool_member(Sink& sink, std::string_view key, bool value) {
  member_key(sink, key);
  sink.append(value ? "true" : "false");
}

template <typename Sink>
void write_tag(Sink& sink, std::string_view tag) {
  sink.append("{\"t\":");
  write_json_string(sink, tag);
}

template <typename Sink>
void write_body(Sink& sink, const Hello& hello) {
  write_tag(sink, "hello");
  member_key(sink, "interface");
  sink.append(std::to_string(hello.interface));
  text_member(sink, "adapter", hello.adapter);
  bool_member(sink, "ends", hello.ends);
  bool_member(sink, "divisible", hello.divisible);
  text_member(sink, "address_space",
              hello.address_space == AddressSpace::global ? "global" : "per-corpus");
  member_key(sink, "indexing");
  if (const auto* keywords = std::get_if<KeywordIndexing>(&hello.indexing)) {
    sink.append("{\"mode\":\"keywords\",\"terms\":");
    sink.append(std::to_string(keywords->terms));
    sink.append("}");
  } else {
    sink.append("{\"mode\":\"full_text\"}");
  }
  text_member(sink, "catalog_version", hello.catalog_version);
}

template <typename Sink>
void write_body(Sink& sink, const Doc& doc) {
  write_tag(sink, "doc");
  text_member(sink, "address", doc.address);
  text_member(sink, "text", doc.text);
  optional_member(sink, "title", doc.title);
  optional_member(sink, "published", doc.published);
  optional_member(sink, "language", doc.language);
  optional_member(sink, "url", doc.url);
  if (doc.extra.empty()) return;
  member_key(sink, "extra");
  sink.append("{");
  // member_key would put a comma before the first key too, so this inner object places its own.
  bool first = true;
  for (const auto& [key, value] : doc.extra) {  // std::map: byte order
    if (!first) sink.append(",");
    first = false;
    write_json_string(sink, key);
    sink.append(":");
    write_json(sink, value);
  }
  sink.append("}");
}

template <typename Sink>
void write_body(Sink& sink, const DeleteRecord& record) {
  write_tag(sink, "delete");
  text_member(sink, "address", record.address);
}

template <typename Sink>
void write_body(Sink& sink, const SkipRecord& record) {
  write_tag(sink, "skip");
  text_member(sink, "address", record.address);
  text_member(sink, "reason", record.reason);
}

template <typename Sink>
void write_body(Sink& sink, const MarkRecord& record) {
  write_tag(sink, "mark");
  text_member(sink, "cursor", record.cursor);
}

template <typename Sink>
void write_body(Sink& sink, const DoneRecord& record) {
  write_tag(sink, "done");
  bool_member(sink, "complete", record.complete);
}

}  // namespace

Status write_record(const Record& record, std::FILE* out) {
  flockfile(out);
  LockedStreamSink sink(out);
  std::visit([&](const auto& r) { write_body(sink, r); }, record);
  // On a line-buffered stream the line feed forces the flush, so a closed pipe may first show
  // here; the error is therefore read only after this append.
  sink.append("}\n");
  funlockfile(out);
  if (sink.error() != 0) return Failure{describe_os_error(sink.error())};
  return {};
}

}  // namespace vornik
