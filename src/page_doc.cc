/*
 * Fills the doc of a page field by field: address and url pass through untouched, while body,
 * title and time are converted or tested first.
 */
#include "src/page_doc.h"

#include "base/text/utf8.h"
#include "src/date/timestamp.h"
#include "src/html/html_to_text.h"

namespace vornik {

Doc doc_with_plain_text(const PageItem& page) {
  Doc doc;
  doc.address = page.address;
  doc.text = html_to_text(page.body);
  if (page.title && has_non_white_space(*page.title)) doc.title = page.title;
  if (page.timestamp) doc.published = normalize_timestamp(*page.timestamp);
  doc.url = page.url;
  return doc;
}

}  // namespace vornik
