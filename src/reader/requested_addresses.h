// The addresses one list walk has asked for. A wiki's answer names where the
// walk goes on (a continuation value, a next link); one that points back to
// an address already asked would make the walk go round for ever, handing
// the same pages on every turn. Every walk (a listing, a change list, a move
// log, a Confluence listing or search) keeps one of these and checks each
// address before it is sent.
#ifndef VORNIK_SRC_READER_REQUESTED_ADDRESSES_H_
#define VORNIK_SRC_READER_REQUESTED_ADDRESSES_H_

#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "src/http/wiki_requests.h"

namespace vornik {

class RequestedAddresses {
 public:
  // Remembers `address` when this walk has not asked it before. Otherwise
  // fails, naming the shown address and quoting `value`, what the answer
  // gave to go on with (the client's credential redacted, then cut to 200
  // characters, control characters escaped): the read would never end.
  // `client` only shows the address and the value as failure texts do.
  Status check(const WikiRequests& client, std::string_view address, std::string_view value);

 private:
  // Whole addresses: a walk asks one per 500 pages or changes (50 on
  // Confluence), so even a very large wiki keeps a few hundred kilobytes.
  std::set<std::string, std::less<>> asked_;
};

}  // namespace vornik

#endif  // VORNIK_SRC_READER_REQUESTED_ADDRESSES_H_
