// What a page a reader found becomes on the wire: its rendered HTML turned
// into plain text (html_to_text), its time into the canonical UTC form
// (normalize_timestamp), its title kept only when it holds more than white
// space. Pure; cannot fail.
#ifndef VORNIK_SRC_PAGE_DOC_H_
#define VORNIK_SRC_PAGE_DOC_H_

#include "protocol/record.h"
#include "src/reader/read_item.h"

namespace vornik {

// The doc message of a page: the body as page text, the title only when it
// holds something other than white space, the time in canonical form (left
// out when it cannot be read), the url unchanged. `page` is read only.
Doc doc_with_plain_text(const PageItem& page);

}  // namespace vornik

#endif  // VORNIK_SRC_PAGE_DOC_H_
