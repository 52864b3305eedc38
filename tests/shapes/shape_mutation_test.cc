#include "tests/shapes/shape_mutation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vornik::test {
namespace {

// Trials of one run; each has a seed of its own, so that a failure is
// replayed alone: VORNIK_SHAPE_SEED=<the seed printed> runs it first.
constexpr int TRIALS = 3000;

std::uint64_t first_seed() {
  const char* given = std::getenv("VORNIK_SHAPE_SEED");
  return given != nullptr ? std::strtoull(given, nullptr, 10) : 1;
}

TEST(ShapeMutation, AChangedAnswerFailsTheReadOrLosesNoPage) {
  MutatedWikis wikis;
  std::optional<std::string> unchanged = wikis.check_unchanged();
  ASSERT_FALSE(unchanged) << *unchanged;
  std::uint64_t seed = first_seed();
  int failed_reads = 0;
  for (int i = 0; i < TRIALS; ++i) {
    SeededChoices choices(seed + i);
    Trial trial = wikis.run(choices);
    ASSERT_FALSE(trial.violation) << "VORNIK_SHAPE_SEED=" << seed + i << ": " << trial.mutation
                                  << ": " << *trial.violation;
    if (trial.read_failed) ++failed_reads;
  }
  // Most changes hit a member some reader uses: were they not made, every
  // read would succeed and the property would hold without saying anything.
  EXPECT_GT(failed_reads, TRIALS / 4);
}

}  // namespace
}  // namespace vornik::test
