// Failures as values. An operation that can fail returns Result<T> (its value
// or an error text) or Status (success or an error text). The error text is a
// plain sentence without prefix; callers pass it up unchanged, and only the
// main flow prints it. A layer that knows what happened but not what it means
// to the user returns Result<T, E> with a failure value of its own kind E
// (the HTTP client's RequestFailure), which its caller turns into a Failure.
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
#ifndef VORNIK_BASE_RESULT_H_
#define VORNIK_BASE_RESULT_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vornik {

// Ends the process at once: asking a failed Result for its value, or a
// successful one for its failure, is a programming error. Aborts in every
// build type (an assert would vanish under NDEBUG), with a line on standard
// error that names the mistake but quotes no failure text.
[[noreturn]] inline void abort_on_misuse(const char* what) {
  std::fprintf(stderr, "vornik: programming error: asked for %s\n", what);
  std::abort();
}

// An error text on its way up; converts into any Result<T> and into Status.
struct Failure {
  std::string text;
};

// A piece of a text for standard error built apart from the Failure it goes
// into; a plain string, named so that its builders are found (see above).
using FailureText = std::string;

template <typename T, typename E = Failure>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only valid when ok(); aborts otherwise (abort_on_misuse).
  T& value() & { return *checked_value(); }
  const T& value() const& { return *checked_value(); }
  T&& value() && { return std::move(*checked_value()); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only valid when !ok(); aborts otherwise (abort_on_misuse). A Failure's
  // text, or the failure value itself for any other E.
  const auto& error() const {
    if constexpr (std::is_same_v<E, Failure>) {
      return checked_failure()->text;
    } else {
      return *checked_failure();
    }
  }
  // Gives the failure up: failures travel by moving, never by copying.
  E failure() && { return std::move(*checked_failure()); }

 private:
  T* checked_value() {
    if (!ok()) abort_on_misuse("the value of a failed Result");
    return std::get_if<0>(&state_);
  }
  const T* checked_value() const {
    if (!ok()) abort_on_misuse("the value of a failed Result");
    return std::get_if<0>(&state_);
  }
  E* checked_failure() {
    if (ok()) abort_on_misuse("the failure of a successful Result");
    return std::get_if<1>(&state_);
  }
  const E* checked_failure() const {
    if (ok()) abort_on_misuse("the failure of a successful Result");
    return std::get_if<1>(&state_);
  }

  std::variant<T, E> state_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : error_(std::move(failure.text)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Only valid when !ok(); aborts otherwise (abort_on_misuse).
  const std::string& error() const {
    if (ok()) abort_on_misuse("the failure of a successful Status");
    return error_;
  }
  // Gives the failure up: failures travel by moving, never by copying.
  Failure failure() && {
    if (ok()) abort_on_misuse("the failure of a successful Status");
    return Failure{std::move(error_)};
  }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace vornik

// Propagation. Each passes a failure up unchanged, returning it from the
// enclosing function, whose return type is a Status or any Result of the
// same failure type (a Result<T, E> passes its E up to a Result<U, E>;
// another failure type must be turned into a Failure first); neither needs a
// compiler extension.
//
//   TRY(expression);                       // a Status, or a Result whose value is not needed
//   TRY_ASSIGN(declaration, expression);   // a Result: its value moves into the declaration
//
// e.g. `TRY_ASSIGN(std::string text, read_text(path));` or, for a variable
// declared before, `TRY_ASSIGN(text, read_text(path));`. TRY_ASSIGN expands
// to more than one statement, so it stands in a block, never as the body
// of an unbraced `if` or loop. The expression may hold commas; a
// declaration whose type holds one is written with `auto`.
#define TRY(...)                                                             \
  do {                                                                       \
    if (auto vornik_try_status_ = (__VA_ARGS__); !vornik_try_status_.ok()) { \
      return std::move(vornik_try_status_).failure();                        \
    }                                                                        \
  } while (false)

#define VORNIK_TRY_JOIN_(a, b) a##b
#define VORNIK_TRY_NAME_(line) VORNIK_TRY_JOIN_(vornik_try_result_, line)
#define VORNIK_TRY_ASSIGN_(result, declaration, ...)    \
  auto result = (__VA_ARGS__);                          \
  if (!result.ok()) return std::move(result).failure(); \
  declaration = std::move(result).value()
#define TRY_ASSIGN(declaration, ...) \
  VORNIK_TRY_ASSIGN_(VORNIK_TRY_NAME_(__LINE__), declaration, __VA_ARGS__)

#endif  // VORNIK_BASE_RESULT_H_
