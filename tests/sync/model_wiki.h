// A simulated MediaWiki api.php for the sync test: pages with ids, titles in
// three namespaces (0; 2, "User:"; 10, "Template:"), revisions, the change
// list with its second-resolution timestamps and purges, the move log,
// deletions and restores, kept the way MediaWiki keeps them. It answers what
// the MediaWiki reader asks (tests/fakes/mediawiki_asks.h), with the answers
// of tests/fakes/mediawiki_answers.h, to be served by an ApiServer or in
// process (answer_api, tests/support/in_process_requests.h); it
// changes itself at random, driven by a seeded generator.
//
// Re-renders, as measured on a real 1.39: a page of namespace 0 or 2
// transcludes up to two templates (chosen at its creation, maybe changed by
// its edits; a template may not exist yet). Its rendered text (the parse
// answer) is made from its own content and the templates' content as of its
// last render; `touched` is the time of that render. Creation, an edit, a
// restore and a move render the page at once. A template's creation or edit
// (a change row in namespace 10 only) queues one job per page transcluding
// it; until the job runs, the parse answer stays the old text (the parser
// cache). A job renders the page again and sets `touched` to the moment it
// runs, without a revision or a change row. Jobs run later: sometimes after a
// random change, or when the test runs the queue (also during a run).
//
// Thread-safe: the server's threads answer while the test thread may change
// the wiki; every member takes the one lock.
#ifndef VORNIK_TESTS_SYNC_MODEL_WIKI_H_
#define VORNIK_TESTS_SYNC_MODEL_WIKI_H_

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/mediawiki_answers.h"
#include "tests/support/request_target.h"
#include "tests/support/test_server.h"

namespace vornik::test {

// A page as the host should hold it.
struct CorpusPage {
  std::string title;
  std::string timestamp;  // of the latest revision, as the wiki writes it
  std::string body;       // the rendered HTML, as a parse gives it now

  bool operator==(const CorpusPage&) const = default;
};

class ModelWiki {
 public:
  explicit ModelWiki(std::uint64_t seed);

  // One random change at the current time (a creation, an edit, a deletion,
  // a restore, a move within, out of or into namespace 0 with or without a
  // redirect, a bulk of 520 creations in one second, a purge of the change
  // list, a template's creation or edit), sometimes followed by a run of the
  // job queue, then maybe a clock step of a second or two.
  void random_change();
  // Runs the oldest of the queued jobs (at least one, maybe all) at the
  // current time; returns how many ran.
  std::size_t run_jobs();
  // Moves the clock on without any change.
  void pass_seconds(int seconds);

  // The answer to what `request` asks, from the wiki as it is now; a
  // request with curtimestamp carries the wiki's time now.
  HttpResponse answer(const RequestTarget& request);

  // The existing pages of namespace 0 by page id, with the text a parse
  // gives now (a page whose job has not run yet keeps its old text).
  std::map<std::string, CorpusPage> corpus() const;
  // The ids of the namespace-0 pages an incremental read from `changes` (the
  // change list and the move log) and `anchor` (the re-render scan) may hand:
  // those with a change row or a move at or after `changes`, and those
  // touched at or after `anchor`.
  std::set<std::string> changed_since(const std::string& changes, const std::string& anchor) const;
  // Whether the change list is empty although rows at or after `since`
  // existed once: the wiki then cannot tell a reader what it lost.
  bool change_list_purged_empty(const std::optional<std::string>& since) const;
  // Jobs run so far that changed a page's text.
  std::size_t texts_rerendered() const;
  // What happened to the page, one line per change.
  std::string history(const std::string& page_id) const;
  std::string now() const;

 private:
  struct Page {
    int id = 0;
    int ns = 0;
    std::string name;                    // without the namespace prefix
    std::vector<std::string> revisions;  // timestamps, oldest first
    int content = 0;                     // bumped by each edit
    bool exists = true;
    std::vector<std::string> templates;  // names transcluded, without prefix
    std::string touched;                 // time of the last render
    std::string rendered;                // the text of the last render
    std::vector<std::string> history;
  };
  static std::string full_title(int ns, const std::string& name);
  Page* page_at(int ns, const std::string& name);
  const Page* template_named(const std::string& name) const;
  // A page of namespace 0 or 2 (templates are changed on their own).
  Page* pick_page(bool existing);
  std::vector<std::string> pick_templates();
  std::string render(const Page& page) const;
  void render_now(Page& page);
  void log(Page& page, const std::string& what);
  void add_change(const Page& page, const std::string& type);
  // A row of the log: a deletion, a restore or a move, under `log_id`.
  void add_log_change(const Page& page, const std::string& log_type, const std::string& log_action,
                      long log_id);
  void create(int ns);
  void edit();
  void remove();
  void restore();
  void move();
  void purge();
  void create_template();
  void edit_template();
  void queue_jobs(const std::string& template_name);
  std::size_t run_jobs_locked();
  std::string page_json(const Page& page) const;
  std::string listing(const RequestTarget& request) const;
  std::string changes(const RequestTarget& request) const;
  std::string moves(const RequestTarget& request) const;
  std::string info(const std::string& page_id) const;
  HttpResponse parse(const std::string& page_id) const;
  // The time of a revision, by the id revision_id gives it.
  HttpResponse revision_time(const std::string& revision_id) const;

  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::int64_t clock_;  // seconds since the epoch
  int next_id_ = 1;
  int next_name_ = 1;
  int next_template_ = 1;
  long next_rcid_ = 1;
  long next_log_id_ = 1;
  std::map<int, Page> pages_;
  std::vector<ChangeRow> changes_;
  std::vector<MoveRow> moves_;
  std::deque<int> jobs_;  // page ids to render again, oldest first
  std::size_t texts_rerendered_ = 0;
  std::string newest_purged_;  // the newest timestamp a purge removed
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SYNC_MODEL_WIKI_H_
