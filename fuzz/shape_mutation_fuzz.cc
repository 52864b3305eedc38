// The property of the declared answer shapes (tests/shapes/shape_mutation.h)
// with the fuzzer's bytes as the decisions: which read, which of its answers,
// which member, entry, value (or next link, or time), and what it becomes.
// A changed answer must fail the read without a mark, or the read must lose
// no page; no mark may pass the bound of the read's clock.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tests/shapes/shape_mutation.h"

namespace {

vornik::test::MutatedWikis& wikis() {
  static vornik::test::MutatedWikis* shared = [] {
    auto* made = new vornik::test::MutatedWikis();
    std::optional<std::string> broken = made->check_unchanged();
    if (broken) std::fprintf(stderr, "%s\n", broken->c_str());
    FUZZ_CHECK(!broken);
    return made;
  }();
  return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornik::test::ByteChoices choices(std::string_view(reinterpret_cast<const char*>(data), size));
  vornik::test::Trial trial = wikis().run(choices);
  if (trial.violation) {
    std::fprintf(stderr, "%s: %s\n", trial.mutation.c_str(), trial.violation->c_str());
  }
  FUZZ_CHECK(!trial.violation);
  return 0;
}
