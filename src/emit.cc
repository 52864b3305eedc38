/*
 * Turns a reader's item into its protocol message, moving the strings along, and writes it.
 */
#include "src/emit.h"

#include <utility>

#include "src/page_doc.h"

namespace vornik {

Record item_to_record(ReadItem item) {
  if (auto* page = std::get_if<PageItem>(&item)) return doc_with_plain_text(*page);
  if (auto* deletion = std::get_if<DeleteItem>(&item)) {
    return DeleteRecord{std::move(deletion->address)};
  }
  // std::get throws for any other alternative, so a new item kind needs a branch above.
  return MarkRecord{std::move(std::get<MarkItem>(item).cursor)};
}

Status emit(ReadItem item, std::FILE* out) {
  return write_record(item_to_record(std::move(item)), out);
}

}  // namespace vornik
