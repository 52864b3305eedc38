/*
 * Turns requests to the fake wiki into ApiAsk records, which name the kind of question and keep
 * just the parameters that matter for it. ask_of first finds the kind from the parameters, then
 * copies the continuation, the namespace, the start or the page. The builders in namespace ask
 * make the same records by hand, so a member that ask_of fills for a kind has to be filled by that
 * kind's builder too. describe puts either sort into words for messages.
 */
#include "tests/fakes/mediawiki_asks.h"

namespace vornik::test {
namespace {

// Matches the plain "continue" as well as "gapcontinue", "rccontinue" and "lecontinue", so both
// halves of a continuation are kept.
bool ends_with_continue(std::string_view name) { return name.ends_with("continue"); }

// The kinds of a query (action=query), by the module it names.
AskKind query_kind(const RequestTarget& request) {
  if (request.value("generator") == "allpages") return AskKind::listing;
  std::string list = request.value("list");
  if (list == "logevents") {
    // Another log type, or a log read from the newest entry back, counts as other.
    bool moves = request.value("letype") == "move" && request.value("ledir") == "newer";
    return moves ? AskKind::move_log : AskKind::other;
  }
  if (list == "recentchanges") {
    // This must be settled before the direction alone decides: the oldest change and the change
    // list both ask with rcdir=newer. A limit of 1 together with a namespace or a start is still a
    // change list.
    bool one_row =
        request.value("rclimit") == "1" && !request.has("rcnamespace") && !request.has("rcstart");
    std::string direction = request.value("rcdir");
    if (one_row && direction == "newer") return AskKind::oldest_change;
    if (one_row && direction == "older") return AskKind::newest_change;
    return direction == "newer" ? AskKind::changes : AskKind::other;
  }
  // Pages and revisions asked for by id are recognised only when no list or generator is named, as
  // those would make it a different query.
  if (list.empty() && !request.has("generator") && request.has("pageids")) {
    return AskKind::page_info;
  }
  if (list.empty() && !request.has("generator") && request.has("revids")) {
    return AskKind::revision_time;
  }
  return AskKind::other;
}

AskKind kind_of(const RequestTarget& request) {
  // A request for another format is classed as other even if its action is known, because the
  // answers are all written as JSON of format version 2.
  if (request.path != API_PATH || request.value("format") != "json" ||
      request.value("formatversion") != "2") {
    return AskKind::other;
  }
  std::string action = request.value("action");
  if (action == "parse") return request.has("pageid") ? AskKind::parse : AskKind::other;
  if (action == "query") return query_kind(request);
  return AskKind::other;
}

// The parameter that carries a kind's continuation; the kinds that are never
// continued are given the generic one.
std::string_view own_continuation(AskKind kind) {
  // There is no default case, so that a compiler which warns of unhandled enumerators can point
  // here when a kind is added.
  switch (kind) {
    case AskKind::listing: return "gapcontinue";
    case AskKind::changes: return "rccontinue";
    case AskKind::move_log: return "lecontinue";
    case AskKind::parse:
    case AskKind::oldest_change:
    case AskKind::newest_change:
    case AskKind::page_info:
    case AskKind::revision_time:
    case AskKind::other: return "continue";
  }
  return "continue";
}

std::string what(const ApiAsk& ask) {
  switch (ask.kind) {
    case AskKind::listing: return "listing of namespace " + ask.name_space;
    case AskKind::parse: return "parse of page " + ask.page;
    case AskKind::oldest_change: return "oldest change";
    case AskKind::newest_change: return "newest change";
    case AskKind::changes: return "changes of namespace " + ask.name_space + " from " + ask.start;
    case AskKind::move_log: return "move log from " + ask.start;
    case AskKind::page_info: return "information of page " + ask.page;
    case AskKind::revision_time: return "time of revision " + ask.page;
    case AskKind::other: return "other request " + ask.target;
  }
  return "";
}

ApiAsk of_kind(AskKind kind) {
  ApiAsk made;
  made.kind = kind;
  return made;
}

}  // namespace

// The ask that follows an answer continued with `value`. Any earlier continuation is replaced, not
// added to, so calls can be chained from one batch to the next.
ApiAsk ApiAsk::after(std::string value) const {
  // The members in the byte order of their names, as the reader sends them.
  std::string rest = kind == AskKind::listing ? "gapcontinue||" : "-||";
  return continued(
      {{"continue", std::move(rest)}, {std::string(own_continuation(kind)), std::move(value)}});
}

ApiAsk ApiAsk::continued(Parameters members) const {
  // Works on a copy, which leaves the original ask free for building further ones.
  ApiAsk next = *this;
  next.continuation = std::move(members);
  return next;
}

ApiAsk ApiAsk::with_wiki_time() const {
  ApiAsk timed = *this;
  timed.wiki_time = true;
  return timed;
}

ApiAsk ask_of(const RequestTarget& request) {
  ApiAsk found = of_kind(kind_of(request));
  // An unrecognised request keeps its whole target and nothing else; its continuation and wish for
  // the time are not split out, as the target already shows them.
  if (found.kind == AskKind::other) {
    found.target = request.target;
    return found;
  }
  found.wiki_time = request.has("curtimestamp");
  // Continuation members keep the order in which the request gives them, whereas `after` puts
  // "continue" first.
  for (const auto& [name, value] : request.parameters) {
    if (ends_with_continue(name)) found.continuation.emplace_back(name, value);
  }
  if (found.kind == AskKind::listing) found.name_space = request.value("gapnamespace");
  if (found.kind == AskKind::changes) {
    found.name_space = request.value("rcnamespace");
    found.start = request.value("rcstart");
  }
  if (found.kind == AskKind::move_log) found.start = request.value("lestart");
  // `page` holds the id as text for three kinds: a page, a list of pages joined by "|", or a
  // revision.
  if (found.kind == AskKind::parse) found.page = request.value("pageid");
  if (found.kind == AskKind::page_info) found.page = request.value("pageids");
  if (found.kind == AskKind::revision_time) found.page = request.value("revids");
  return found;
}

std::string describe(const ApiAsk& ask) {
  std::string text = what(ask);
  for (std::size_t i = 0; i < ask.continuation.size(); ++i) {
    // A listing of namespace 0 continued after "1" reads "listing of namespace 0 after
    // continue=gapcontinue||&gapcontinue=1".
    text += i == 0 ? " after " : "&";
    text += ask.continuation[i].first + "=" + ask.continuation[i].second;
  }
  if (ask.wiki_time) text += " with the wiki's time";
  return text;
}

std::ostream& operator<<(std::ostream& out, const ApiAsk& ask) { return out << describe(ask); }

namespace ask {

ApiAsk listing(std::string name_space) {
  ApiAsk made = of_kind(AskKind::listing);
  made.name_space = std::move(name_space);
  return made;
}

ApiAsk parse(long page_id) { return parse(std::to_string(page_id)); }

// Taking the id as text lets an ask hold one that is not a number.
ApiAsk parse(std::string_view page_id) {
  ApiAsk made = of_kind(AskKind::parse);
  made.page = std::string(page_id);
  return made;
}

ApiAsk page_info(long page_id) { return page_info(std::to_string(page_id)); }

ApiAsk page_info(std::string_view page_id) {
  ApiAsk made = of_kind(AskKind::page_info);
  made.page = std::string(page_id);
  return made;
}

ApiAsk revision_time(long revision_id) {
  ApiAsk made = of_kind(AskKind::revision_time);
  made.page = std::to_string(revision_id);
  return made;
}

ApiAsk page_info(const std::vector<long>& page_ids) {
  std::string ids;
  // The ids 3, 5 and 8 become "3|5|8", the form in which one pageids parameter carries several.
  // The order is kept, so the same ids in another order make a different ask.
  for (long id : page_ids) ids += (ids.empty() ? "" : "|") + std::to_string(id);
  return page_info(ids);
}

ApiAsk changes(std::string start, std::string name_space) {
  ApiAsk made = of_kind(AskKind::changes);
  made.name_space = std::move(name_space);
  made.start = std::move(start);
  return made;
}

ApiAsk move_log(std::string start) {
  ApiAsk made = of_kind(AskKind::move_log);
  made.start = std::move(start);
  return made;
}

// Both single-change asks include the wiki's time from the start, while the other builders leave
// it to with_wiki_time.
ApiAsk oldest_change() { return of_kind(AskKind::oldest_change).with_wiki_time(); }

ApiAsk newest_change() { return of_kind(AskKind::newest_change).with_wiki_time(); }

}  // namespace ask

}  // namespace vornik::test
