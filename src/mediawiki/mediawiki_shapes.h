// What the answer to each api.php request the reader makes holds, as far as
// the reader uses it (see src/reader/answer_shape.h). Every answer is checked
// against its shape as soon as it arrives, after the check for an `error`
// answer (mediawiki_answer.h). Members the reader does not use (`warnings`,
// `limits`, `servedby`, `curtimestamp` where it is not read, ...) are not
// declared, so any of them passes.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SHAPES_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SHAPES_H_

#include "src/reader/answer_shape.h"

namespace vornik {

// The oldest or the newest change, over all namespaces (rcprop=timestamp),
// with the wiki's clock when it was asked for.
extern const Shape FIRST_CHANGE_ANSWER;
// One batch of the allpages generator with revision time, page information
// and address. Without `batchcomplete` the wiki cut the batch by its
// result-size limit: it then goes on in `continue`, and the entries it gave
// may lack their information until a later answer completes them.
extern const Shape LISTING_ANSWER;
// The information of pages by id: each a page present, or one the wiki
// marks `missing` (a deleted page has no `ns` or `title` then). An answer
// cut by the wiki's result-size limit goes on in `continue`.
extern const Shape PAGE_INFO_ANSWER;
// One batch of a namespace's change list. A log row whose action was hidden
// (`actionhidden`) names no page.
extern const Shape CHANGES_ANSWER;
// One batch of the move log; a row whose action was hidden names no page.
extern const Shape MOVE_LOG_ANSWER;
// The rendered HTML of one page, with the revision rendered.
extern const Shape PARSE_ANSWER;
// The time of one revision, as the page it belongs to lists it.
extern const Shape REVISION_TIME_ANSWER;

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_SHAPES_H_
