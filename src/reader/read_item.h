// What a wiki reader hands over, and what it returns. A reader builds each
// ReadItem and passes it by value to the Emit callback, which writes one
// message before it returns; the reader keeps nothing of it.
#ifndef VORNIK_SRC_READER_READ_ITEM_H_
#define VORNIK_SRC_READER_READ_ITEM_H_

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/result.h"

namespace vornik {

// One page as a reader found it.
struct PageItem {
  std::string address;                   // the wiki's page id
  std::optional<std::string> title;      // as the wiki gave it
  std::string body;                      // rendered HTML
  std::optional<std::string> timestamp;  // any form normalize_timestamp reads
  std::optional<std::string> url;        // the page's web address
};

struct DeleteItem {
  std::string address;
};

struct MarkItem {
  std::string cursor;
};

using ReadItem = std::variant<PageItem, DeleteItem, MarkItem>;

// A reader's result on success. The note, if any, is printed on standard
// error before `done`; complete is true when every page was handed this run.
struct ReadOutcome {
  std::optional<std::string> note;
  bool complete = false;
};

// The hand-over callback. Fails only when the message cannot be written; a
// reader stops at the first failure and returns that same text.
using Emit = std::function<Status(ReadItem)>;

}  // namespace vornik

#endif  // VORNIK_SRC_READER_READ_ITEM_H_
