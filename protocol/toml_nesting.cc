#include "protocol/toml_nesting.h"

namespace vornik {
namespace {

class NestingScan {
 public:
  explicit NestingScan(std::string_view text) : text_(text) {}

  std::optional<std::size_t> run() {
    while (i_ < text_.size()) {
      char c = text_[i_];
      switch (c) {
        case '\n':
          ++line_;
          dots_ = 0;
          ++i_;
          break;
        case '#':
          while (i_ < text_.size() && text_[i_] != '\n') ++i_;
          break;
        case '"':
        case '\'': skip_string(c); break;
        case '.':
          if (++dots_ > TOML_NESTING_LIMIT) return line_;
          ++i_;
          break;
        case '=':
        case ',':
          dots_ = 0;
          ++i_;
          break;
        case '[':
        case '{':
          if (++brackets_ > TOML_NESTING_LIMIT) return line_;
          dots_ = 0;
          ++i_;
          break;
        case ']':
        case '}':
          if (brackets_ > 0) --brackets_;
          dots_ = 0;
          ++i_;
          break;
        default: ++i_;
      }
    }
    return std::nullopt;
  }

 private:
  bool at_triple(char quote) const {
    return i_ + 3 <= text_.size() && text_[i_] == quote && text_[i_ + 1] == quote &&
           text_[i_ + 2] == quote;
  }

  // i_ is at the opening quote; leaves i_ past the closing one (or at the
  // line end or the end of the text, for an unclosed one-line string).
  void skip_string(char quote) {
    bool basic = quote == '"';
    if (at_triple(quote)) {
      i_ += 3;
      while (i_ < text_.size()) {
        if (at_triple(quote)) {
          // Up to two more quotes belong to the content: """a""""".
          std::size_t run = 0;
          while (i_ < text_.size() && text_[i_] == quote && run < 5) {
            ++i_;
            ++run;
          }
          return;
        }
        skip_character(basic);
      }
      return;
    }
    ++i_;
    while (i_ < text_.size() && text_[i_] != quote && text_[i_] != '\n') {
      skip_character(basic);
    }
    if (i_ < text_.size() && text_[i_] == quote) ++i_;
  }

  // One character of a string's content, or an escape of a basic string.
  void skip_character(bool basic) {
    if (basic && text_[i_] == '\\' && i_ + 1 < text_.size()) ++i_;
    if (text_[i_] == '\n') ++line_;
    ++i_;
  }

  std::string_view text_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  std::size_t dots_ = 0;
  std::size_t brackets_ = 0;
};

}  // namespace

std::optional<std::size_t> find_deep_nesting(std::string_view text) {
  return NestingScan(text).run();
}

}  // namespace vornik
