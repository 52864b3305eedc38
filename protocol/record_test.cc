/*
 * Checks the exact bytes write_record puts on a stream: member names and order for each kind of
 * message, string escaping, the extra object, and the error text for a closed pipe. The first
 * three tests go through line_of, which captures the output and expects success; the pipe test
 * calls write_record itself because it needs the failure.
 */
#include "protocol/record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/support/output_capture.h"

namespace vornik {
namespace {

// The status lives outside the callback so that it can be checked after the capture. EXPECT is
// used because ASSERT cannot leave a function that returns a value.
std::string line_of(const Record& record) {
  Status status;
  std::string text =
      test::captured_output([&](std::FILE* out) { status = write_record(record, out); });
  EXPECT_TRUE(status.ok()) << status.error();
  return text;
}

Hello adapter_hello() {
  Hello hello;
  hello.interface = 1;
  hello.adapter = "tarvik/wiki";
  hello.ends = true;
  hello.divisible = false;
  hello.address_space = AddressSpace::per_corpus;
  hello.indexing = FullTextIndexing{};
  hello.catalog_version = "wiki-2";
  return hello;
}

TEST(WriteRecord, EveryKindOfMessage) {
  // Flips both two-way choices of adapter_hello, so the two hello rows together cover each address
  // space and each indexing mode.
  Hello keywords = adapter_hello();
  keywords.address_space = AddressSpace::global;
  keywords.indexing = KeywordIndexing{12};

  Doc full;
  full.address = "4217";
  full.text = "Release notes\nThe build now runs nightly.";
  full.title = "Release notes";
  full.published = "2024-03-05T09:30:00Z";

  // The text is never set, yet its row expects "text":"": only the optional members are left out.
  Doc bare;
  bare.address = "7";

  Doc all_members;
  all_members.address = "1";
  all_members.text = "t";
  all_members.title = "T";
  all_members.published = "P";
  all_members.language = "en";
  all_members.url = "https://w/x";

  struct Case {
    Record record;
    std::string line;
  } cases[] = {
      {adapter_hello(),
       R"({"t":"hello","interface":1,"adapter":"tarvik/wiki","ends":true,"divisible":false,)"
       R"("address_space":"per-corpus","indexing":{"mode":"full_text"},)"
       R"("catalog_version":"wiki-2"})"},
      {keywords,
       R"({"t":"hello","interface":1,"adapter":"tarvik/wiki","ends":true,"divisible":false,)"
       R"("address_space":"global","indexing":{"mode":"keywords","terms":12},)"
       R"("catalog_version":"wiki-2"})"},
      {full, R"({"t":"doc","address":"4217","text":"Release notes\nThe build now runs nightly.",)"
             R"("title":"Release notes","published":"2024-03-05T09:30:00Z"})"},
      {bare, R"({"t":"doc","address":"7","text":""})"},
      {all_members,
       R"({"t":"doc","address":"1","text":"t","title":"T","published":"P","language":"en",)"
       R"("url":"https://w/x"})"},
      {DeleteRecord{"4217"}, R"({"t":"delete","address":"4217"})"},
      {SkipRecord{"9", "too big"}, R"({"t":"skip","address":"9","reason":"too big"})"},
      {MarkRecord{"2024-03-05T09:30:00Z"}, R"({"t":"mark","cursor":"2024-03-05T09:30:00Z"})"},
      {MarkRecord{""}, R"({"t":"mark","cursor":""})"},
      {DoneRecord{true}, R"({"t":"done","complete":true})"},
      {DoneRecord{false}, R"({"t":"done","complete":false})"},
  };
  // In the raw strings above, \n is a backslash and an n, the JSON escape; the real line feed that
  // ends each record is added here.
  for (const auto& c : cases) {
    EXPECT_EQ(line_of(c.record), c.line + "\n");
  }
}

TEST(WriteRecord, EscapesOnlyWhatJsonRequires) {
  Doc doc;
  doc.address = "1";
  // The NUL is appended separately because a string built from a literal stops at its first NUL.
  doc.title = std::string("q\" b\\ t\t u\x1f n\n r\r f\f b\b z") + '\0';
  doc.text = "a/b \x7f \xc3\xa4 \xf0\x9f\x98\x80";
  EXPECT_EQ(line_of(doc),
            "{\"t\":\"doc\",\"address\":\"1\",\"text\":\"a/b \x7f \xc3\xa4 "
            "\xf0\x9f\x98\x80\",\"title\":\"q\\\" b\\\\ t\\t u\\u001f "
            "n\\n r\\r f\\f b\\b z\\u0000\"}\n");
}

TEST(WriteRecord, ExtraIsOrderedCompactAndLeftOutWhenEmpty) {
  Doc doc;
  doc.address = "1";
  // Keys go in out of order, b before a and inside it z before a, to show that the output is
  // sorted.
  doc.extra["b"] = JsonValue(JsonObject{{"z", std::uint64_t{1}}, {"a", JsonArray{true, nullptr}}});
  doc.extra["a"] = JsonValue(std::int64_t{-7});
  doc.extra["c"] = JsonValue(4.0);
  doc.extra["d"] = JsonValue(std::numeric_limits<double>::infinity());
  doc.extra["e"] = JsonValue(0.1);
  doc.extra["f"] = JsonValue("x\"y");
  EXPECT_EQ(
      line_of(doc),
      R"({"t":"doc","address":"1","text":"","extra":{"a":-7,"b":{"a":[true,null],"z":1},"c":4.0,)"
      R"("d":null,"e":0.1,"f":"x\"y"}})"
      "\n");
  doc.extra.clear();
  EXPECT_EQ(line_of(doc), "{\"t\":\"doc\",\"address\":\"1\",\"text\":\"\"}\n");
}

TEST(WriteRecord, ClosedPipeIsReportedAsBrokenPipe) {
  // Without this, SIGPIPE would end the test process before the write could fail with EPIPE.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  std::FILE* out = fdopen(fds[1], "w");
  // Line buffering makes the line feed flush inside write_record; a fully buffered stream would
  // hold these few bytes and report success.
  setvbuf(out, nullptr, _IOLBF, 4096);
  Status status = write_record(DoneRecord{true}, out);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Broken pipe (os error 32)");
  std::fclose(out);
}

}  // namespace
}  // namespace vornik
