// The page entries of one query batch whose information arrives over several
// answers. An answer cut by the wiki's result-size limit lists the pages it
// reached without the members past the cut (a page has its revision time but
// no `fullurl` or `touched` at first); the answers that continue it add them.
// Shared by the listing and by the page information of changed pages.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_PENDING_PAGES_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_PENDING_PAGES_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_value.h"

namespace vornik {

// Entries merged by page id, kept in the order the pages were first listed;
// an entry without `pageid` is kept as it came. Copies what it is given.
class PendingPages {
 public:
  // Adds `entry`, or the members it has that the entry of the same page
  // held so far lacks.
  void add(const JsonValue& entry);
  bool empty() const { return entries_.empty(); }
  const std::vector<JsonValue>& entries() const { return entries_; }
  // The entry of page `page_id`; nothing when no answer listed it. Borrowed
  // until the next add or clear.
  const JsonValue* find(std::string_view page_id) const;
  void clear();

 private:
  std::vector<JsonValue> entries_;
  std::map<std::string, std::size_t, std::less<>> index_;
};

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_PENDING_PAGES_H_
