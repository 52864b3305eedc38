// The Confluence value mutations of the shape-mutation test
// (shape_mutation.h): an answer's `_links.next` made to ask for other
// content than the read asked, as a proxy or a careless server might write
// it: its `spaceKey`, `type` or `cql` given another value, or a `spaceKey`
// added to a link without one. Followed, such a link lists another space or
// other content under this corpus.
#ifndef VORNIK_TESTS_SHAPES_CONFLUENCE_VALUE_MUTATION_H_
#define VORNIK_TESTS_SHAPES_CONFLUENCE_VALUE_MUTATION_H_

#include <string>

#include "tests/shapes/shape_mutation.h"

namespace vornik::test {

// The answer's text with its next link changed as `choices` decide;
// `described` says how. The text as it is when it has no next link.
std::string with_next_link_asking_otherwise(const std::string& text, Choices& choices,
                                            std::string& described);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SHAPES_CONFLUENCE_VALUE_MUTATION_H_
