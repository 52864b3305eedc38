// What Confluence's answers to the reader's requests hold, as far as the
// reader uses them (see src/reader/answer_shape.h). Every answer is checked
// against its shape as soon as it arrives. Members the reader does not use
// (`start`, `limit`, `size`, `_links.base`, an element's `type`, `status`,
// ...) are not declared, so any of them passes.
//
// Every element of `results` must be a page the reader can hand: one without
// `id` or without `body.view.value` (a proxy that drops `expand`, a site of
// another version) fails the read, since a host would remove a page the
// read passed over.
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_SHAPES_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_SHAPES_H_

#include "src/reader/answer_shape.h"

namespace vornik {

// One answer of the space listing (/rest/api/content), the first or one
// reached by a next link.
extern const Shape CONTENT_LISTING_ANSWER;
// One answer of the CQL search (/rest/api/content/search): the same envelope.
extern const Shape CONTENT_SEARCH_ANSWER;

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_SHAPES_H_
