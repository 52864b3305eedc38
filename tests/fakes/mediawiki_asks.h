// What a request to a fake MediaWiki asks, read from its parsed query the
// way api.php reads it: the listing of a namespace, the parse of a page, the
// oldest or newest change, a namespace's change list, the move log, a page's
// information. Tests register answers and compare what was asked in these
// terms, never by request strings: the one place that pins the addresses
// themselves is the reader's requests test.
//
// Every fake MediaWiki serves its api.php at API_PATH, and answers only
// requests for formatversion=2 JSON, the shape of every answer it makes.
#ifndef VORNIK_TESTS_FAKES_MEDIAWIKI_ASKS_H_
#define VORNIK_TESTS_FAKES_MEDIAWIKI_ASKS_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/request_target.h"

namespace vornik::test {

inline constexpr std::string_view API_PATH = "/w/api.php";

enum class AskKind {
  listing,        // generator=allpages
  parse,          // action=parse&pageid=
  oldest_change,  // the change list's single first row, all namespaces
  newest_change,  // its single last row
  changes,        // the change list (of a namespace), oldest first, from a time
  move_log,       // list=logevents&letype=move, oldest first, from a time
  page_info,      // pageids=
  revision_time,  // revids=: the time of one revision
  other,          // anything else, at any path
};

struct ApiAsk {
  AskKind kind = AskKind::other;
  std::string name_space;  // listing, changes
  std::string page;        // parse, page_info: the page id; revision_time: the revision id
  std::string start;       // changes, move_log (decoded)
  // Every parameter whose name ends in "continue", in the order sent.
  Parameters continuation;
  bool wiki_time = false;  // curtimestamp: the answer carries the wiki's clock
  std::string target;      // `other` only: the request target as sent

  // The same ask continued as an answer of mediawiki_answers.h continued
  // with `value` asks it: with every member of that answer's `continue`,
  // the kind's own parameter (gapcontinue, rccontinue or lecontinue) and
  // `continue` ("gapcontinue||" for a listing, "-||" for a list).
  ApiAsk after(std::string value) const;
  // The same ask continued by exactly `members` (an answer's whole
  // `continue`, as a listing cut by the result-size limit goes on).
  ApiAsk continued(Parameters members) const;
  // The same ask with curtimestamp.
  ApiAsk with_wiki_time() const;

  bool operator==(const ApiAsk&) const = default;
};

// What `request` asks; `other` when it is not at API_PATH, not for
// formatversion=2 JSON, or none of the known kinds.
ApiAsk ask_of(const RequestTarget& request);

// One line, different for every two different asks, for table keys and test
// failures: "listing of namespace 0 after gapcontinue=B".
std::string describe(const ApiAsk& ask);
std::ostream& operator<<(std::ostream& out, const ApiAsk& ask);

// The asks a test names.
namespace ask {

ApiAsk listing(std::string name_space = "0");
ApiAsk parse(long page_id);
ApiAsk parse(std::string_view page_id);
ApiAsk page_info(long page_id);
ApiAsk page_info(std::string_view page_id);
// The information of several pages in one request, in the order asked.
ApiAsk page_info(const std::vector<long>& page_ids);
ApiAsk revision_time(long revision_id);
ApiAsk changes(std::string start, std::string name_space = "0");
ApiAsk move_log(std::string start);
// Both with the wiki's time, as every read's first request asks it.
ApiAsk oldest_change();
ApiAsk newest_change();

}  // namespace ask

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_MEDIAWIKI_ASKS_H_
