// One JSON reading of an 8 MiB answer of the densest shapes, for
// scripts/bench-memory json, which runs this under /usr/bin/time -v once per
// shape and once with --body-only (the answer built, not read) and takes the
// difference of the peak resident sizes as the reader's own memory.
//
//   json_memory_bench numbers|objects|failing [--body-only]
//
// numbers: {"results":[0,0,...,0]}   two bytes an element
// objects: [{},{},...,{}]            three bytes an element
// failing: {"results":[0,0,...,0]x   fails at its last byte
#include <cstdio>
#include <cstring>
#include <string>

#include "base/json/json_reader.h"
#include "src/http/http_transport.h"

namespace {

// Elements `element` (separated by ",") between `open` and `close`, as many
// as make the whole text MAX_BODY_BYTES long or one short of it.
std::string answer(const char* open, const char* element, const char* close) {
  std::size_t budget = vornik::MAX_BODY_BYTES - std::strlen(open) - std::strlen(close);
  std::size_t count = (budget + 1) / (std::strlen(element) + 1);
  std::string text;
  text.reserve(vornik::MAX_BODY_BYTES);
  text += open;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += element;
  }
  text += close;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s numbers|objects|failing [--body-only]\n", argv[0]);
    return 2;
  }
  std::string shape = argv[1];
  bool body_only = argc == 3 && std::strcmp(argv[2], "--body-only") == 0;
  std::string text;
  if (shape == "numbers") {
    text = answer("{\"results\":[", "0", "]}");
  } else if (shape == "objects") {
    text = answer("[", "{}", "]");
  } else if (shape == "failing") {
    text = answer("{\"results\":[", "0", "]x");
  } else {
    std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
    return 2;
  }
  std::printf("bytes=%zu\n", text.size());
  if (body_only) return 0;
  vornik::Result<vornik::JsonValue> value = vornik::parse_json(text);
  std::printf("result=%s\n", value.ok() ? "ok" : value.error().c_str());
  return 0;
}
