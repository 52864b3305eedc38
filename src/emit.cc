#include "src/emit.h"

#include <utility>

#include "src/date/timestamp.h"
#include "src/html/html_to_text.h"
#include "protocol/text/utf8.h"

namespace vornik {

Doc page_to_doc(const PageRecord& page) {
  Doc doc;
  doc.address = page.address;
  doc.text = html_to_text(page.body);
  if (page.title && has_non_white_space(*page.title)) doc.title = page.title;
  if (page.timestamp) doc.published = normalize_timestamp(*page.timestamp);
  doc.url = page.url;
  return doc;
}

Record item_to_record(ReadItem item) {
  if (auto* page = std::get_if<PageRecord>(&item)) return page_to_doc(*page);
  if (auto* deletion = std::get_if<DeleteItem>(&item)) {
    return DeleteRecord{std::move(deletion->address)};
  }
  return MarkRecord{std::move(std::get<MarkItem>(item).cursor)};
}

Status emit(ReadItem item, std::FILE* out) {
  return write_record(item_to_record(std::move(item)), out);
}

}  // namespace vornik
