// A recording emit for reader tests: it keeps a one-line description of every
// item a reader hands over, in order, so that a test compares what was handed
// with plain strings. The Recorder owns the descriptions; the Emit it gives
// borrows the Recorder and must not outlive it.
#ifndef VORNIK_TESTS_SUPPORT_RECORDER_H_
#define VORNIK_TESTS_SUPPORT_RECORDER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/reader/read_item.h"

namespace vornik::test {

// "page ADDRESS|TITLE|TIMESTAMP|URL|BODY" ("-" for an absent field),
// "delete ADDRESS", or "mark CURSOR".
std::string describe(const ReadItem& item);

struct Recorder {
  std::vector<std::string> items;  // described, in the order handed
  // The item numbered so (from 0) is refused with the failure a closed
  // standard output gives, and not recorded.
  std::optional<std::size_t> fail_at;

  Emit emit();

  // The items of one kind ("page", "delete" or "mark"), in order, each
  // without its kind: a page's fields, an address, a cursor.
  std::vector<std::string> of_kind(std::string_view kind) const;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SUPPORT_RECORDER_H_
