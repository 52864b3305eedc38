/*
 * Drives TRY and TRY_ASSIGN through small functions that succeed or fail on request, and checks
 * which failure comes out at the top. The first test walks the early returns of two helpers that
 * carry plain failure texts. The second repeats this with a failure type of its own, whose fields
 * must survive the way up. The death tests ask a Result or a Status for the side it does not hold
 * and match the line printed before the abort.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace vornik {
namespace {

Status check(bool good) {
  if (!good) return Failure{"not good"};
  return {};
}

Result<int> number(bool good, int value) {
  if (!good) return Failure{"no number"};
  return value;
}

Result<std::map<int, int>> table(bool good) {
  if (!good) return Failure{"no table"};
  return std::map<int, int>{{1, 2}};
}

// Each helper stops at the first failure and passes its text up unchanged.
Result<int> sum(bool first, bool second, bool checked) {
  // Runs before either number, so with all three flags false the text is "not good" and not "no
  // number".
  TRY(check(checked));
  TRY_ASSIGN(int a, number(first, 1));
  int b = 0;
  TRY_ASSIGN(b, number(second, 2));
  TRY_ASSIGN(auto entries, table(true));
  // 1 + 2 and the table's single entry make the 4 that the test expects.
  return a + b + static_cast<int>(entries.size());
}

Status sum_status(bool first) {
  // The int is dropped here; only a failure matters, and it turns from a Result's into a Status's.
  TRY(number(first, 1));
  TRY_ASSIGN(int a, number(true, 1));
  if (a != 1) return Failure{"wrong"};
  return {};
}

TEST(ResultTest, TryAndTryAssignPassTheFirstFailureUp) {
  struct Case {
    bool first, second, checked;
    const char* failure;  // nullptr: the sum 4
  };
  const Case cases[] = {
      {true, true, true, nullptr},       {true, true, false, "not good"},
      {false, true, true, "no number"},  {true, false, true, "no number"},
      {false, false, false, "not good"},
  };
  for (const Case& c : cases) {
    Result<int> result = sum(c.first, c.second, c.checked);
    if (c.failure == nullptr) {
      // The streamed error() is evaluated only when the assertion fails; on a good result it would
      // abort.
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(*result, 4);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.failure);
    }
  }
  EXPECT_TRUE(sum_status(true).ok());
  EXPECT_EQ(sum_status(false).error(), "no number");
}

// A failure value of a layer's own: callers branch on its kind, and TRY
// passes it up to a Result of the same failure type unchanged.
struct Refusal {
  enum class Kind { busy, gone } kind;
  int code;
};

Result<int, Refusal> ask(int code) {
  if (code == 503) return Refusal{Refusal::Kind::busy, code};
  if (code == 410) return Refusal{Refusal::Kind::gone, code};
  return code;
}

// A refusal of the first code returns before the second is asked; 200 and 201 give 201 + 1.
Result<int, Refusal> ask_twice(int first, int second) {
  TRY(ask(first));
  TRY_ASSIGN(int answer, ask(second));
  return answer + 1;
}

TEST(ResultTest, CarriesAFailureValueOfAnyType) {
  Result<int, Refusal> good = ask_twice(200, 201);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 202);
  for (auto [first, second, kind, code] :
       {std::tuple{503, 200, Refusal::Kind::busy, 503}, {200, 410, Refusal::Kind::gone, 410}}) {
    Result<int, Refusal> failed = ask_twice(first, second);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, kind);
    // failure() moves the value out of an rvalue, so the kind is read through error() before this.
    Refusal given_up = std::move(failed).failure();
    EXPECT_EQ(given_up.code, code);
  }
}

TEST(ResultDeathTest, AskingTheWrongSideAborts) {
  // Each statement runs in a child process, so its abort leaves the test free to go on.
  EXPECT_DEATH((void)number(false, 1).value(), "the value of a failed Result");
  EXPECT_DEATH((void)number(true, 1).error(), "the failure of a successful Result");
  EXPECT_DEATH((void)check(true).error(), "the failure of a successful Status");
  EXPECT_DEATH((void)check(true).failure(), "the failure of a successful Status");
  EXPECT_DEATH((void)ask(410).value(), "the value of a failed Result");
  EXPECT_DEATH((void)ask(200).error(), "the failure of a successful Result");
}

}  // namespace
}  // namespace vornik
