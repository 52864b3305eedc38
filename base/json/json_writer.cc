#include "base/json/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vornik {

std::string format_json_double(double d) {
  if (!std::isfinite(d)) return "null";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  std::string text(buffer, end);
  // to_chars gives the shortest round-trip digits but may drop the fraction
  // ("4"); a float always shows that it is one.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace vornik
