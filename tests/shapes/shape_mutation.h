// The property of the readers' declared answer shapes and of the values
// they decide on, tried by mutation: a small MediaWiki and a small
// Confluence space whose answers are changed, one answer per read, across
// the full and the incremental reads of both kinds, in process and without
// pacing. A change is one of:
//   - of the answer's shape (a member removed, renamed or given another JSON
//     kind; an entry made a non-object);
//   - of a value a MediaWiki reader decides on: a number re-encoded, an
//     entry's namespace, `batchcomplete`, a `continue` member, the page id of
//     a parse or page-information answer (value_mutation.h);
//   - of a Confluence next link's `spaceKey`, `type` or `cql`
//     (confluence_value_mutation.h);
//   - of a time pushed into the future, with the first answer's clock kept,
//     removed or made untrusted (time_mutation.h).
// Whatever is changed:
//   - a full read either hands every page and ends complete, or fails with
//     no mark (and so no `done`);
//   - an incremental read either hands or deletes every changed page (or,
//     when it read in full instead, hands every page), or fails with no
//     mark;
//   - no time of a mark passes the bound: the first answer's clock, when
//     within a day of the machine's, else the machine's.
// Changes that leave a well-formed answer no reader can see through (a
// continuation removed, which only ends a walk early) are not made.
//
// The same wikis serve the unit test (seeded choices, thousands of trials)
// and the fuzz target (choices from the fuzzer's bytes).
#ifndef VORNIK_TESTS_SHAPES_SHAPE_MUTATION_H_
#define VORNIK_TESTS_SHAPES_SHAPE_MUTATION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace vornik::test {

// Where the random decisions of a trial come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number below `n` (n > 0).
  virtual std::size_t below(std::size_t n) = 0;
};

class SeededChoices : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : random_(seed) {}
  std::size_t below(std::size_t n) override {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937_64 random_;
};

// A fuzzer's input, one byte a decision; 0 once it is used up.
class ByteChoices : public Choices {
 public:
  explicit ByteChoices(std::string_view bytes) : bytes_(bytes) {}
  std::size_t below(std::size_t n) override {
    if (at_ >= bytes_.size()) return 0;
    return static_cast<unsigned char>(bytes_[at_++]) % n;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct Trial {
  // The read and the change made, for a failure message: "MediaWiki
  // incremental read, answer 3 (page information of 1): `query.pages.0.ns`
  // removed"; "... no change" when the read made fewer requests.
  std::string mutation;
  // What the read did against the property; nothing when it held.
  std::optional<std::string> violation;
  bool read_failed = false;
};

class MutatedWikis {
 public:
  // Starts the two fake wikis (on 127.0.0.1); throws when no port can be
  // had. Not for use from several threads at once.
  MutatedWikis();
  ~MutatedWikis();
  MutatedWikis(const MutatedWikis&) = delete;
  MutatedWikis& operator=(const MutatedWikis&) = delete;

  // Every read of both kinds without any change: each must hold the
  // property and succeed. The violation, if any.
  std::optional<std::string> check_unchanged();

  // One read, chosen by `choices`, with one of its answers changed as
  // `choices` decide.
  Trial run(Choices& choices);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SHAPES_SHAPE_MUTATION_H_
