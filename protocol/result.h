// Failures as values. An operation that can fail returns Result<T> (its value
// or an error text) or Status (success or an error text). The error text is a
// plain sentence without prefix; callers pass it up unchanged, and only the
// main flow prints it.
//
// Where failure texts are written. Every text a user may read on standard
// error is listed, with its cause and remedy, in doc/messages.md, and
// doc/check-messages finds every piece of it in the sources by their
// structure, so the rule is:
//   - a failure text's literals stand inside `Failure{…}`, or in the body of
//     a function that returns `Failure` (or a type naming it);
//   - a piece of text built apart from the Failure it goes into (a remedy,
//     a transfer failure's wording, the reader's note) is returned by a
//     function whose return type is FailureText (or names it, as
//     std::optional<FailureText> does);
//   - such a function holds no other literals (a lookup path, a header
//     name): it is given what it quotes;
//   - what a declared answer shape says stands where a value did not match
//     is the first literal of its declaration, `Shape NAME{"…", …}`
//     (src/reader/answer_shape.h).
// A literal anywhere else never reaches a Failure.
#ifndef VORNIK_PROTOCOL_RESULT_H_
#define VORNIK_PROTOCOL_RESULT_H_

#include <string>
#include <utility>
#include <variant>

namespace vornik {

// An error text on its way up; converts into any Result<T> and into Status.
struct Failure {
  std::string text;
};

// A piece of a text for standard error built apart from the Failure it goes
// into; a plain string, named so that its builders are found (see above).
using FailureText = std::string;

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only valid when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only valid when !ok().
  const std::string& error() const { return std::get<1>(state_).text; }
  // Gives the failure up: failures travel by moving, never by copying.
  Failure failure() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Failure> state_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : error_(std::move(failure.text)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Only meaningful when !ok().
  const std::string& error() const { return error_; }
  // Gives the failure up: failures travel by moving, never by copying.
  Failure failure() && { return Failure{std::move(error_)}; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_RESULT_H_
