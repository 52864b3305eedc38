// Record emission: the seam between the wiki readers and the message stream.
// Each item a reader hands over becomes one message, written before emit
// returns.
#ifndef VORNIK_SRC_EMIT_H_
#define VORNIK_SRC_EMIT_H_

#include <cstdio>

#include "base/result.h"
#include "protocol/record.h"
#include "src/reader/read_item.h"

namespace vornik {

// The message an item becomes: a doc (page_doc.h), a delete or a mark.
Record item_to_record(ReadItem item);

// Writes the item's message on `out` before it returns; keeps nothing.
// Fails only with the description of a failed write.
Status emit(ReadItem item, std::FILE* out = stdout);

}  // namespace vornik

#endif  // VORNIK_SRC_EMIT_H_
