// Record emission: the seam between the wiki readers and the message stream.
#ifndef VORNIK_SRC_EMIT_H_
#define VORNIK_SRC_EMIT_H_

#include <cstdio>

#include "protocol/record.h"
#include "protocol/result.h"
#include "src/reader/read_item.h"

namespace vornik {

// The doc message of a page: its body as page text, the title only when it
// holds something other than white space, the time in canonical form (left
// out when it cannot be read), the url unchanged.
Doc page_to_doc(const PageRecord& page);

// The message an item becomes: doc, delete or mark.
Record item_to_record(ReadItem item);

// Writes the item's message on `out` before it returns; keeps nothing.
// Fails only with the description of a failed write.
Status emit(ReadItem item, std::FILE* out = stdout);

}  // namespace vornik

#endif  // VORNIK_SRC_EMIT_H_
