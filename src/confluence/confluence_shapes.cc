/*
 * Builds the shape tables that check_shape compares parsed answers against, from the innermost
 * objects out to the two envelopes. A shape points at the shapes nested in it, so an inner one
 * must be declared before the outer one that names it. A member not marked OPTIONAL has to be
 * present.
 */
#include "src/confluence/confluence_shapes.h"

namespace vornik {
namespace {

constexpr Presence OPTIONAL = Presence::optional;

const Shape TIMED{"an object", JSON_OBJECT, {{"when", &STRING_SHAPE, OPTIONAL}}};
const Shape HISTORY{"an object", JSON_OBJECT, {{"lastUpdated", &TIMED, OPTIONAL}}};
// Required at each step from the element down to `value`, though an empty string passes, as for a
// blank page.
const Shape VIEW{"an object", JSON_OBJECT, {{"value", &STRING_SHAPE}}};
const Shape BODY{"an object", JSON_OBJECT, {{"view", &VIEW}}};
const Shape PAGE_LINKS{"an object", JSON_OBJECT, {{"webui", &STRING_SHAPE, OPTIONAL}}};

// Cloud and Data Center write `id` as a string; a number is read the same.
const Shape ELEMENT{"a page object",
                    JSON_OBJECT,
                    {{"id", &STRING_OR_NUMBER_SHAPE},
                     {"title", &STRING_SHAPE, OPTIONAL},
                     {"body", &BODY},
                     {"version", &TIMED, OPTIONAL},
                     {"history", &HISTORY, OPTIONAL},
                     {"_links", &PAGE_LINKS, OPTIONAL}}};
const Shape ELEMENTS{"a list of pages", JSON_LIST, {}, &ELEMENT};
// Only the last answer has no `next`.
const Shape ANSWER_LINKS{"an object", JSON_OBJECT, {{"next", &STRING_SHAPE, OPTIONAL}}};

}  // namespace

const Shape CONTENT_LISTING_ANSWER{
    "an object", JSON_OBJECT, {{"results", &ELEMENTS}, {"_links", &ANSWER_LINKS, OPTIONAL}}};

const Shape CONTENT_SEARCH_ANSWER{
    "an object", JSON_OBJECT, {{"results", &ELEMENTS}, {"_links", &ANSWER_LINKS, OPTIONAL}}};

}  // namespace vornik
