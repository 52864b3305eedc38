// Changes of the values a MediaWiki reader decides on, for the mutation
// property (shape_mutation.h): where the shape mutations change what kind a
// member is, these keep every kind and change what a value says, or only
// how it is written:
//   - a number written another way (12 as 12.0, 1.2e1; 0 as -0): the same
//     answer, which every read must take as it is;
//   - an entry's `ns` made another namespace;
//   - `batchcomplete` made false, or removed;
//   - `continue` emptied, a member of it renamed, or the whole of it made
//     the continuation its own request sent (a cycle);
//   - the page id a parse or page-information answer names made another;
//   - `missing` made false.
#ifndef VORNIK_TESTS_SHAPES_VALUE_MUTATION_H_
#define VORNIK_TESTS_SHAPES_VALUE_MUTATION_H_

#include <string>

#include "tests/shapes/shape_mutation.h"
#include "tests/support/request_target.h"

namespace vornik::test {

// `text` (a MediaWiki answer) with one value changed as `choices` decide,
// and what was changed in `described`; `text` unchanged when it is not a
// JSON object or holds no value to change. `sent` is every continuation
// parameter of the request the answer is for.
std::string value_mutated(const std::string& text, const Parameters& sent, Choices& choices,
                          std::string& described);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SHAPES_VALUE_MUTATION_H_
