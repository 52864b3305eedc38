// What a Confluence read asked for, held against every answer that follows:
// each next link must still ask for the same content (a link is followed as
// the wiki wrote it, so a link that lists another space or searches for
// something else would hand another corpus's pages under this one and miss
// this space's), and every result that names its space must be of the space
// asked.
//
// A link's query is read as the server reads it: split at "&", each name and
// value percent-decoded with "+" as a space, in any order. Of its members
// only those that choose the content count: `spaceKey`, `type` and `cql`.
// The paging members (`start`, `limit`, `cursor`, `next`) and `expand` may
// differ or be absent, as real links have them (Data Center writes links
// with only `limit` and `start`; Cloud adds `next=true&cursor=…`).
#ifndef VORNIK_SRC_CONFLUENCE_CONFLUENCE_ASKED_H_
#define VORNIK_SRC_CONFLUENCE_CONFLUENCE_ASKED_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json_value.h"
#include "base/result.h"

namespace vornik {

// One member of a query, decoded.
struct QueryMember {
  std::string name;
  std::string value;
};

// The members of the query of `address` (what follows its first "?", up to
// a "#"), in order, each decoded; a member without "=" has an empty value.
// Pure; cannot fail (a "%" without two hex digits after it stays as it is).
std::vector<QueryMember> query_members(std::string_view address);

struct AskedContent {
  std::string space;                  // the space key of the corpus, without double quotes
  std::vector<QueryMember> choosing;  // the first request's choosing members
};

// What the read's first request, to `first_address`, asks for.
AskedContent asked_content(std::string_view first_address, std::string_view space);

// Fails, before anything is sent to it, when the next link `next` holds a
// choosing member whose value is not the first request's (a `spaceKey`
// compared without regard to ASCII case, as Confluence looks keys up), or
// one the first request did not hold. The failure quotes the link and the
// value with `secrets` (credentials.h) redacted, each cut to 200
// characters.
Status check_next_link_asks_the_same(const AskedContent& asked, std::string_view next,
                                     const std::vector<std::string>& secrets);

// Fails when an element of the answer's `results` names a space other than
// the one asked, by `space.key` or by `_expandable.space` as
// "…/rest/api/space/KEY" (compared without regard to ASCII case), naming
// `shown_address` (already redacted) and the member. An element that names
// no space passes. `answer` is borrowed for the call.
Status check_results_of_space(const AskedContent& asked, const JsonValue& answer,
                              std::string_view shown_address,
                              const std::vector<std::string>& secrets);

}  // namespace vornik

#endif  // VORNIK_SRC_CONFLUENCE_CONFLUENCE_ASKED_H_
