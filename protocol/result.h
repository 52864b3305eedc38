// Failures as values. An operation that can fail returns Result<T> (its value
// or an error text) or Status (success or an error text). The error text is a
// plain sentence without prefix; callers pass it up unchanged, and only the
// main flow prints it.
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

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure)
      : state_(std::in_place_index<1>, std::move(failure)) {}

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
