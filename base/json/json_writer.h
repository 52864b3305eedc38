// Compact JSON writing with the message stream's escaping rules: `"`, `\`,
// and the control characters below U+0020 are escaped (the short forms \b \t
// \n \f \r, otherwise \u00xx in lower case); everything else, "/" and U+007F
// and non-ASCII included, goes out as its UTF-8 bytes.
//
// A Sink is anything with `void append(std::string_view)`. Writing cannot fail
// here; a sink that can fail (a stream) remembers its own error.
#ifndef VORNIK_BASE_JSON_JSON_WRITER_H_
#define VORNIK_BASE_JSON_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/json_value.h"

namespace vornik {

// The shortest decimal text that reads back as the same double, always with a
// fraction or an exponent (4.0, 1.5, 1e+21). Not finite: "null".
std::string format_json_double(double d);

struct StringSink {
  std::string text;
  void append(std::string_view s) { text.append(s); }
};

template <typename Sink>
void write_json_string(Sink& sink, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  sink.append("\"");
  std::size_t run = 0;  // start of the bytes not yet written
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    if (i > run) sink.append(s.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': sink.append("\\\""); break;
      case '\\': sink.append("\\\\"); break;
      case '\b': sink.append("\\b"); break;
      case '\t': sink.append("\\t"); break;
      case '\n': sink.append("\\n"); break;
      case '\f': sink.append("\\f"); break;
      case '\r': sink.append("\\r"); break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xf]};
        sink.append(std::string_view(esc, 6));
      }
    }
  }
  if (run < s.size()) sink.append(s.substr(run));
  sink.append("\"");
}

template <typename Sink>
void write_json(Sink& sink, const JsonValue& value) {
  if (value.is_null()) {
    sink.append("null");
  } else if (const bool* b = value.if_bool()) {
    sink.append(*b ? "true" : "false");
  } else if (const std::uint64_t* u = value.if_u64()) {
    sink.append(std::to_string(*u));
  } else if (const std::int64_t* i = value.if_i64()) {
    sink.append(std::to_string(*i));
  } else if (const double* d = value.if_double()) {
    sink.append(format_json_double(*d));
  } else if (const std::string* s = value.if_string()) {
    write_json_string(sink, *s);
  } else if (const JsonArray* a = value.if_array()) {
    sink.append("[");
    for (std::size_t k = 0; k < a->size(); ++k) {
      if (k > 0) sink.append(",");
      write_json(sink, (*a)[k]);
    }
    sink.append("]");
  } else if (const JsonObject* o = value.if_object()) {
    sink.append("{");
    for (std::size_t k = 0; k < o->size(); ++k) {
      if (k > 0) sink.append(",");
      write_json_string(sink, (*o)[k].name);
      sink.append(":");
      write_json(sink, (*o)[k].value);
    }
    sink.append("}");
  }
}

// The compact text of a value, for tests and small uses.
inline std::string to_json_text(const JsonValue& value) {
  StringSink sink;
  write_json(sink, value);
  return std::move(sink.text);
}

}  // namespace vornik

#endif  // VORNIK_BASE_JSON_JSON_WRITER_H_
