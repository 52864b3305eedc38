/*
 * Models a wiki in memory and answers api.php requests from it. random_change rolls a kind of
 * change; page changes are stamped with clock_ and append rows to changes_ or moves_, while
 * template changes also queue page ids in jobs_ for a later render. answer sorts a request by kind
 * and builds JSON from the same containers. Apart from the constructor, public members take mutex_
 * and private ones expect it held; it is not recursive, so private code must not call a public
 * member that locks. Deleted pages stay in pages_ with exists false, which restores, jobs and
 * histories depend on.
 */
#include "tests/sync/model_wiki.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <tuple>

#include "tests/fakes/mediawiki_asks.h"

namespace vornik::test {
namespace {

constexpr std::size_t BULK_PAGES = 520;
constexpr std::int64_t START = 1767225600;  // 2026-01-01T00:00:00Z

// The text has a fixed width and runs from year to second, so comparing two such strings compares
// the times; purge, changes, moves and changed_since rely on that.
std::string format_time(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// "{timestamp}|{id}": where a continued listing goes on.
std::string continuation(const std::string& timestamp, long id) {
  return timestamp + "|" + std::to_string(id);
}

// Time decides first and the id breaks ties within a second. The bound is included, because the
// token names the first row not yet sent: from "2026-01-01T00:01:00Z|7", id 7 of that second
// passes and id 6 does not. Callers skip the test for an empty token, on which stol would throw.
bool at_or_after(const std::string& timestamp, long id, const std::string& from) {
  std::size_t bar = from.find('|');
  std::string from_time = from.substr(0, bar);
  long from_id = std::stol(from.substr(bar + 1));
  return std::tie(timestamp, id) >= std::tie(from_time, from_id);
}

// Cuts `rows` to the request's `limit` and gives where the next batch starts
// (the continuation of the first row left out, by its `id`), or "" when
// nothing was left out.
template <typename Row>
std::string cut_to_limit(std::vector<const Row*>& rows, const std::string& limit, long Row::*id) {
  std::size_t most = std::stoul(limit);
  // With a limit of 50, 50 rows give no token, while 51 give the token of rows[50]. The early
  // return also keeps rows[most] in range.
  if (rows.size() <= most) return "";
  std::string next = continuation(rows[most]->timestamp, rows[most]->*id);
  rows.resize(most);
  return next;
}

template <typename Row>
std::vector<std::string> json_of(const std::vector<const Row*>& rows,
                                 std::string (*json)(const Row&)) {
  std::vector<std::string> list;
  for (const Row* row : rows) list.push_back(json(*row));
  return list;
}

// The id of a page's revision `index` (from 0): every revision of every page
// has one of its own, as on a real wiki.
constexpr long REVISIONS_A_PAGE = 100000;
// Page 3 has ids from 300001 on, its fifth revision being 300005. The added 1 keeps the remainder
// above zero, so revision_time can undo the sum by division while a page has fewer than 100000
// revisions.
long revision_id(long page_id, std::size_t index) {
  return page_id * REVISIONS_A_PAGE + static_cast<long>(index) + 1;
}

}  // namespace

// Templates come first so that the pages created next can show existing ones. i % 4 == 3 holds for
// 3, 7 and 11, giving nine pages in namespace 0 and three in namespace 2. All share the second
// START, and the step of 60 seconds sets them apart from later changes.
ModelWiki::ModelWiki(std::uint64_t seed) : random_(seed), clock_(START) {
  for (int i = 0; i < 3; ++i) create_template();
  for (int i = 0; i < 12; ++i) create(i % 4 == 3 ? 2 : 0);
  clock_ += 60;
}

std::string ModelWiki::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return format_time(clock_);
}

std::string ModelWiki::full_title(int ns, const std::string& name) {
  if (ns == 2) return "User:" + name;
  if (ns == 10) return "Template:" + name;
  return name;
}

ModelWiki::Page* ModelWiki::page_at(int ns, const std::string& name) {
  for (auto& [id, page] : pages_) {
    if (page.exists && page.ns == ns && page.name == name) return &page;
  }
  return nullptr;
}

const ModelWiki::Page* ModelWiki::template_named(const std::string& name) const {
  for (const auto& [id, page] : pages_) {
    if (page.exists && page.ns == 10 && page.name == name) return &page;
  }
  return nullptr;
}

// pages_ is ordered by id and the generator is seeded, so the same seed and the same calls pick
// the same pages. Nothing is drawn when no page fits.
ModelWiki::Page* ModelWiki::pick_page(bool existing) {
  std::vector<Page*> found;
  for (auto& [id, page] : pages_) {
    if (page.exists == existing && page.ns != 10) found.push_back(&page);
  }
  if (found.empty()) return nullptr;
  return found[random_() % found.size()];
}

// Up to two distinct templates; the newest name may not exist yet (a
// transclusion of a missing template), so that its creation re-renders.
std::vector<std::string> ModelWiki::pick_templates() {
  std::vector<std::string> names;
  // The count is 0 to 2, and a repeated name is dropped, so 2 can yield one name. With
  // next_template_ at 4, names run from T1 to T4, and T4 does not exist yet.
  std::size_t count = static_cast<std::size_t>(random_() % 3);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "T" + std::to_string(1 + random_() % static_cast<unsigned>(next_template_));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// The page's own content, then each template's content now. No quotes or
// backslashes, so the text goes into an answer as it is.
std::string ModelWiki::render(const Page& page) const {
  // The text uses the id and content but not the title, so a new title alone leaves it unchanged.
  // An unedited page 5 showing T1 at version 2 and a missing T4 reads "page 5 version 0",
  // "Template:T1 version 2", "Template:T4 missing", each in its own paragraph.
  std::string text =
      "<p>page " + std::to_string(page.id) + " version " + std::to_string(page.content) + "</p>";
  for (const std::string& name : page.templates) {
    const Page* shown = template_named(name);
    text += shown == nullptr
                ? "<p>Template:" + name + " missing</p>"
                : "<p>Template:" + name + " version " + std::to_string(shown->content) + "</p>";
  }
  return text;
}

// Callers change content or templates before this call, since the text and its time are fixed here
// together.
void ModelWiki::render_now(Page& page) {
  page.rendered = render(page);
  page.touched = format_time(clock_);
}

void ModelWiki::log(Page& page, const std::string& what) {
  page.history.push_back(format_time(clock_) + " " + what + " (now " +
                         full_title(page.ns, page.name) + ")");
}

// The row takes namespace and title as they stand now, so a later move does not alter it. The
// growing rcid orders rows that share a second.
void ModelWiki::add_change(const Page& page, const std::string& type) {
  changes_.push_back({.type = type,
                      .ns = page.ns,
                      .title = full_title(page.ns, page.name),
                      .page_id = page.id,
                      .rcid = next_rcid_++,
                      .timestamp = format_time(clock_)});
}

void ModelWiki::add_log_change(const Page& page, const std::string& log_type,
                               const std::string& log_action, long log_id) {
  changes_.push_back({.type = "log",
                      .ns = page.ns,
                      .title = full_title(page.ns, page.name),
                      .page_id = page.id,
                      .rcid = next_rcid_++,
                      .timestamp = format_time(clock_),
                      .log_type = log_type,
                      .log_action = log_action,
                      .log_id = log_id});
}

void ModelWiki::create(int ns) {
  Page page;
  page.id = next_id_++;
  page.ns = ns;
  page.name = "P" + std::to_string(next_name_++);
  page.revisions.push_back(format_time(clock_));
  page.templates = pick_templates();
  render_now(page);
  log(page, "created");
  add_change(page, "new");
  pages_[page.id] = std::move(page);
}

void ModelWiki::edit() {
  Page* page = pick_page(true);
  if (page == nullptr) return;
  page->revisions.push_back(format_time(clock_));
  ++page->content;
  if (random_() % 3 == 0) page->templates = pick_templates();
  render_now(*page);
  log(*page, "edited");
  add_change(*page, "edit");
}

void ModelWiki::remove() {
  Page* page = pick_page(true);
  if (page == nullptr) return;
  page->exists = false;
  log(*page, "deleted");
  add_log_change(*page, "delete", "delete", next_log_id_++);
}

// An undeletion brings the page back with its id and its old revisions; its
// latest revision keeps its old time, only the log entry is new. The page is
// rendered afresh (touched now).
void ModelWiki::restore() {
  Page* page = pick_page(false);
  // An existing page at the same title blocks the restore, since two existing pages must not share
  // one.
  if (page == nullptr || page_at(page->ns, page->name) != nullptr) return;
  page->exists = true;
  render_now(*page);
  log(*page, "restored");
  add_log_change(*page, "delete", "restore", next_log_id_++);
}

// A move lists its change under the old title's namespace, gives the moved
// page a null revision at the move's time (rendered afresh), and, unless told
// not to, leaves a new page at the old title with no change of its own.
void ModelWiki::move() {
  Page* page = pick_page(true);
  if (page == nullptr) return;
  int target_ns = (random_() % 3 == 0) ? 2 : 0;
  bool redirect = random_() % 2 == 0;
  // The entry and the change row are filled before the rename, so both carry the old namespace and
  // title. next_name_ is read here without advancing, and the rename below takes the same number:
  // at 20 both say P20, then the counter goes to 21. No name may be drawn in between.
  MoveRow entry{.log_id = next_log_id_++,
                .timestamp = format_time(clock_),
                .ns = page->ns,
                .title = full_title(page->ns, page->name),
                .redirect_id = 0,
                .page_id = page->id,
                .target_ns = target_ns,
                .target_title = full_title(target_ns, "P" + std::to_string(next_name_))};
  add_log_change(*page, "move", "move", entry.log_id);
  int old_ns = page->ns;
  std::string old_name = page->name;
  page->ns = target_ns;
  page->name = "P" + std::to_string(next_name_++);
  page->revisions.push_back(format_time(clock_));
  render_now(*page);
  log(*page,
      "moved from " + full_title(old_ns, old_name) + (redirect ? " leaving a redirect" : ""));
  if (redirect) {
    // The page left behind gets no templates. The move entry names it through redirect_id, which
    // stays 0 when there is no redirect, so the entry is stored only after this block.
    Page left;
    left.id = next_id_++;
    left.ns = old_ns;
    left.name = old_name;
    left.revisions.push_back(format_time(clock_));
    render_now(left);
    log(left, "left by the move of page " + std::to_string(page->id));
    entry.redirect_id = left.id;
    pages_[left.id] = std::move(left);
  }
  moves_.push_back(std::move(entry));
}

// Removes the change rows older than a recent second, as MediaWiki's own
// purge does with rows older than its maximum age; the move log stays.
void ModelWiki::purge() {
  // The cut lies 0 to 39 seconds back. Even at 0 the rows of the current second stay, because the
  // comparison is strict.
  std::string keep_from = format_time(clock_ - static_cast<std::int64_t>(random_() % 40));
  for (const ChangeRow& change : changes_) {
    if (change.timestamp < keep_from) {
      // Remembered before the rows go, for change_list_purged_empty to compare with a reader's
      // start time.
      newest_purged_ = std::max(newest_purged_, change.timestamp);
    }
  }
  std::erase_if(changes_, [&](const ChangeRow& c) { return c.timestamp < keep_from; });
}

// A template's creation or edit lists a change in namespace 10 only; the
// pages that show it are re-rendered by jobs, later.
void ModelWiki::create_template() {
  Page page;
  page.id = next_id_++;
  page.ns = 10;
  page.name = "T" + std::to_string(next_template_++);
  page.revisions.push_back(format_time(clock_));
  render_now(page);
  log(page, "created");
  add_change(page, "new");
  // The next line moves from page, so the name is copied first for queue_jobs.
  std::string name = page.name;
  pages_[page.id] = std::move(page);
  queue_jobs(name);
}

void ModelWiki::edit_template() {
  std::vector<Page*> found;
  for (auto& [id, page] : pages_) {
    if (page.exists && page.ns == 10) found.push_back(&page);
  }
  if (found.empty()) return;
  Page& page = *found[random_() % found.size()];
  page.revisions.push_back(format_time(clock_));
  ++page.content;
  render_now(page);
  log(page, "edited");
  add_change(page, "edit");
  queue_jobs(page.name);
}

// Waiting jobs are not checked for repeats: two edits of T1 put a page that shows it in the queue
// twice. A template's creation also reaches the pages that named it while it was missing.
void ModelWiki::queue_jobs(const std::string& template_name) {
  for (auto& [id, page] : pages_) {
    if (!page.exists || page.ns == 10) continue;
    if (std::find(page.templates.begin(), page.templates.end(), template_name) ==
        page.templates.end()) {
      continue;
    }
    jobs_.push_back(id);
    log(page, "Template:" + template_name + " changed, job queued");
  }
}

// A job on a page deleted since does nothing.
std::size_t ModelWiki::run_jobs_locked() {
  if (jobs_.empty()) return 0;
  // The return above keeps the modulus from being zero; with 4 jobs queued, 1 to 4 run.
  std::size_t count = 1 + static_cast<std::size_t>(random_() % jobs_.size());
  for (std::size_t i = 0; i < count; ++i) {
    // The lookup finds its page because pages are flagged as deleted but not erased from pages_. A
    // job skipped for a deleted page still counts in the result.
    Page& page = pages_.at(jobs_.front());
    jobs_.pop_front();
    if (!page.exists) continue;
    std::string before = page.rendered;
    render_now(page);
    if (page.rendered != before) ++texts_rerendered_;
    log(page, page.rendered != before ? "rendered again by a job, text changed"
                                      : "rendered again by a job");
  }
  return count;
}

std::size_t ModelWiki::run_jobs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return run_jobs_locked();
}

void ModelWiki::pass_seconds(int seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ += seconds;
}

void ModelWiki::random_change() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Chances in a hundred: 18 create, 26 edit, 9 remove, 6 restore, 20 move, 1 bulk, 3 purge, 10
  // edit a template, 2 create one. Rolls of 95 to 99 change nothing, and neither does an edit,
  // removal, restore or move that finds no fitting page.
  unsigned roll = static_cast<unsigned>(random_() % 100);
  if (roll < 18) {
    create(random_() % 4 == 0 ? 2 : 0);
  } else if (roll < 44) {
    edit();
  } else if (roll < 53) {
    remove();
  } else if (roll < 59) {
    restore();
  } else if (roll < 79) {
    move();
  } else if (roll < 80) {
    // The clock stands still inside the loop, so these change rows share one second and a paged
    // reader can order them by id only.
    for (std::size_t i = 0; i < BULK_PAGES; ++i) create(0);
  } else if (roll < 83) {
    purge();
  } else if (roll < 93) {
    edit_template();
  } else if (roll < 95) {
    create_template();
  }
  // The job runner lags: the queue runs now and then, not after each change.
  if (random_() % 3 == 0) run_jobs_locked();
  // Often several changes fall into one second.
  unsigned step = static_cast<unsigned>(random_() % 4);
  // Steps 0 and 1 leave the clock alone, 2 adds one second and 3 adds two.
  if (step > 1) clock_ += step - 1;
}

// Needs at least one revision, which each way of making a page adds. The null revision of a move
// counts as the latest.
std::string ModelWiki::page_json(const Page& page) const {
  return listed_page({.id = page.id,
                      .ns = page.ns,
                      .title = full_title(page.ns, page.name),
                      .revision_time = page.revisions.back(),
                      .revision = revision_id(page.id, page.revisions.size() - 1),
                      .touched = page.touched,
                      .url = "http://model/wiki/" + full_title(page.ns, page.name)});
}

// The allpages generator: existing pages of a namespace by title.
std::string ModelWiki::listing(const RequestTarget& request) const {
  int ns = std::stoi(request.value("gapnamespace"));
  std::size_t limit = std::stoul(request.value("gaplimit"));
  std::string from = request.value("gapcontinue");
  std::vector<const Page*> listed;
  for (const auto& [id, page] : pages_) {
    // gapcontinue names the first page left out of the last batch, so the comparison includes it.
    // Names compare as text without prefix, here and in the sort: P10 comes before P2.
    if (page.exists && page.ns == ns && page.name >= from) listed.push_back(&page);
  }
  std::sort(listed.begin(), listed.end(),
            [](const Page* a, const Page* b) { return a->name < b->name; });
  if (listed.empty()) return empty_listing_answer();
  std::string next;
  if (listed.size() > limit) {
    next = listed[limit]->name;
    listed.resize(limit);
  }
  std::string pages;
  for (const Page* page : listed) pages += (pages.empty() ? "" : ",") + page_json(*page);
  return pages_answer("[" + pages + "]", next);
}

// The change list in either direction, of one namespace or all, from a start
// time and a continuation on.
std::string ModelWiki::changes(const RequestTarget& request) const {
  std::vector<const ChangeRow*> rows;
  for (const ChangeRow& change : changes_) rows.push_back(&change);
  auto older = [](const ChangeRow* a, const ChangeRow* b) {
    return std::tie(a->timestamp, a->rcid) < std::tie(b->timestamp, b->rcid);
  };
  // Sorts by the same pair, time then rcid, that at_or_after compares, so that read oldest first a
  // continuation can split rows of one second.
  std::sort(rows.begin(), rows.end(), older);
  if (request.value("rcdir") == "older") std::reverse(rows.begin(), rows.end());
  std::string ns = request.value("rcnamespace");
  std::string start = request.value("rcstart");
  std::string from = request.value("rccontinue");
  // Filtering comes before the cut, so the limit counts fitting rows and the token names one. An
  // empty parameter switches its test off.
  std::erase_if(rows, [&](const ChangeRow* c) {
    return (!ns.empty() && std::to_string(c->ns) != ns) ||
           (!start.empty() && c->timestamp < start) ||
           (!from.empty() && !at_or_after(c->timestamp, c->rcid, from));
  });
  std::string next = cut_to_limit(rows, request.value("rclimit"), &ChangeRow::rcid);
  return changes_answer(json_of(rows, change_row), next);
}

// The rows need no sort, as each move is appended with the current clock and a growing log_id.
// Deletions and restores draw on the same counter, so the ids here can have gaps.
std::string ModelWiki::moves(const RequestTarget& request) const {
  std::string start = request.value("lestart");
  std::string from = request.value("lecontinue");
  std::vector<const MoveRow*> rows;
  for (const MoveRow& m : moves_) {
    if (m.timestamp < start) continue;
    if (!from.empty() && !at_or_after(m.timestamp, m.log_id, from)) continue;
    rows.push_back(&m);
  }
  std::string next = cut_to_limit(rows, request.value("lelimit"), &MoveRow::log_id);
  return move_log_answer(json_of(rows, move_row), next);
}

// The pages of "1|2|…", listed in page-id order as MediaWiki lists them,
// whatever the order asked.
std::string ModelWiki::info(const std::string& page_ids) const {
  std::set<long> ids;
  // For "3|12" the first bar is at 1, giving 3; then start is 2 and the end of the text serves as
  // the bar, giving 12; start becomes 5 and the loop ends. The set drops repeats, and an empty
  // piece makes stol throw.
  for (std::size_t start = 0; start <= page_ids.size();) {
    std::size_t bar = std::min(page_ids.find('|', start), page_ids.size());
    ids.insert(std::stol(page_ids.substr(start, bar - start)));
    start = bar + 1;
  }
  std::string entries;
  for (long id : ids) {
    auto found = pages_.find(static_cast<int>(id));
    entries += entries.empty() ? "" : ",";
    entries += found != pages_.end() && found->second.exists ? page_json(found->second)
                                                             : missing_entry(id);
  }
  return pages_answer("[" + entries + "]");
}

// Sends the stored text instead of calling render, which would show a template change before its
// job has run.
HttpResponse ModelWiki::parse(const std::string& page_id) const {
  auto found = pages_.find(std::stoi(page_id));
  if (found == pages_.end() || !found->second.exists) {
    return json_response(no_such_page_answer(std::stol(page_id)));
  }
  const Page& page = found->second;
  return json_response(parse_answer(page.id, page.rendered, full_title(page.ns, page.name),
                                    revision_id(page.id, page.revisions.size() - 1)));
}

HttpResponse ModelWiki::revision_time(const std::string& revision_id) const {
  long revision = std::stol(revision_id);
  auto found = pages_.find(static_cast<int>(revision / REVISIONS_A_PAGE));
  // For 300005 the quotient is page 3 and the remainder 5 gives index 4. A remainder of 0 wraps
  // round to the largest size_t, which the range check below turns down.
  std::size_t index = static_cast<std::size_t>(revision % REVISIONS_A_PAGE) - 1;
  if (found == pages_.end() || index >= found->second.revisions.size()) {
    return json_response("{\"batchcomplete\":true,\"query\":{\"badrevids\":{}}}");
  }
  const Page& page = found->second;
  return json_response(revision_time_answer(page.id, revision, page.revisions[index]));
}

HttpResponse ModelWiki::answer(const RequestTarget& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  ApiAsk ask = ask_of(request);
  std::string body;
  // Cases that set body go on to the curtimestamp step; those that return skip it. The lock is
  // held throughout, so body and time come from one state.
  switch (ask.kind) {
    case AskKind::parse: return parse(ask.page);
    case AskKind::listing: body = listing(request); break;
    case AskKind::oldest_change:
    case AskKind::newest_change:
    case AskKind::changes: body = changes(request); break;
    case AskKind::move_log: body = moves(request); break;
    case AskKind::page_info: body = info(ask.page); break;
    case AskKind::revision_time: return revision_time(ask.page);
    case AskKind::other: return json_response(error_answer("badvalue", "not modelled"));
  }
  // A boolean parameter of MediaWiki is true when present, whatever its value.
  if (ask.wiki_time) body = with_wiki_time(body, format_time(clock_));
  return json_response(std::move(body));
}

std::map<std::string, CorpusPage> ModelWiki::corpus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, CorpusPage> pages;
  for (const auto& [id, page] : pages_) {
    if (!page.exists || page.ns != 0) continue;
    // The bare name is the full title in namespace 0. Keys are text, so "10" sorts before "2".
    pages[std::to_string(id)] = {page.name, page.revisions.back(), page.rendered};
  }
  return pages;
}

std::set<std::string> ModelWiki::changed_since(const std::string& changes,
                                               const std::string& anchor) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<std::string> ids;
  for (const ChangeRow& change : changes_) {
    // A move out of namespace 0 counts here too, as its row carries the old namespace.
    if (change.ns == 0 && change.timestamp >= changes) {
      ids.insert(std::to_string(change.page_id));
    }
  }
  for (const MoveRow& move : moves_) {
    if (move.timestamp < changes) continue;
    // A move from namespace 2 into 0 has its change row in namespace 2, so the loop above misses
    // it and the target is tested here. The redirect left behind has no change row, and the move
    // log outlasts a purge.
    if (move.target_ns == 0) ids.insert(std::to_string(move.page_id));
    if (move.ns == 0 && move.redirect_id != 0) ids.insert(std::to_string(move.redirect_id));
  }
  for (const auto& [id, page] : pages_) {
    if (page.exists && page.ns == 0 && page.touched >= anchor) ids.insert(std::to_string(id));
  }
  return ids;
}

std::size_t ModelWiki::texts_rerendered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_rerendered_;
}

bool ModelWiki::change_list_purged_empty(const std::optional<std::string>& since) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!changes_.empty() || newest_purged_.empty()) return false;
  // Comparing the newest purged row is enough: if it is older than since, so are the others.
  // Without a since, one purged row suffices.
  return !since || newest_purged_ >= *since;
}

std::string ModelWiki::history(const std::string& page_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pages_.find(std::stoi(page_id));
  if (found == pages_.end()) return "  (never existed)\n";
  std::string text;
  for (const std::string& line : found->second.history) text += "  " + line + "\n";
  return text;
}

}  // namespace vornik::test
