// A simulated MediaWiki api.php for the sync test: pages with ids, titles in
// two namespaces (0 and 2, "User:"), revisions, the change list with its
// second-resolution timestamps and purges, the move log, deletions and
// restores, kept the way MediaWiki keeps them (shapes as a real 1.39
// answers). It serves exactly the requests the MediaWiki reader makes and
// changes itself at random, driven by a seeded generator.
//
// Thread-safe: the server's threads answer while the test thread may change
// the wiki; every member takes the one lock.
#ifndef VORNIK_TESTS_SYNC_MODEL_WIKI_H_
#define VORNIK_TESTS_SYNC_MODEL_WIKI_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_server.h"

namespace vornik::testing {

// A page as the host should hold it.
struct CorpusPage {
  std::string title;
  std::string timestamp;  // of the latest revision, as the wiki writes it
  std::string body;       // the rendered HTML

  bool operator==(const CorpusPage&) const = default;
};

class ModelWiki {
 public:
  explicit ModelWiki(std::uint64_t seed);

  // One random change at the current time (a creation, an edit, a deletion,
  // a restore, a move within, out of or into namespace 0 with or without a
  // redirect, a bulk of 520 creations in one second, or a purge of the change
  // list), then maybe a clock step of a second or two.
  void random_change();

  HttpResponse answer(const HttpRequest& request);

  // The existing pages of namespace 0 by page id.
  std::map<std::string, CorpusPage> corpus() const;
  // Whether the change list is empty although rows at or after `since`
  // existed once: the wiki then cannot tell a reader what it lost.
  bool change_list_purged_empty(const std::optional<std::string>& since) const;
  // What happened to the page, one line per change.
  std::string history(const std::string& page_id) const;
  std::string now() const;

 private:
  struct Page {
    int id = 0;
    int ns = 0;
    std::string name;  // without the namespace prefix
    std::vector<std::string> revisions;  // timestamps, oldest first
    int content = 0;                     // bumped by each edit
    bool exists = true;
    std::vector<std::string> history;
  };
  struct Change {
    long rcid;
    std::string timestamp;
    int ns;
    std::string title;
    int page_id;
    std::string type;  // "new", "edit" or "log"
    std::string log_type;
    std::string log_action;
    long log_id;  // of a log entry's row, as MediaWiki's `logid`
  };
  struct Move {
    long log_id;
    std::string timestamp;
    int ns;
    std::string title;
    int redirect_id;  // the page left at the old title, 0 without one
    int page_id;
    int target_ns;
    std::string target_title;
  };

  static std::string full_title(int ns, const std::string& name);
  Page* page_at(int ns, const std::string& name);
  Page* pick_page(bool existing);
  void log(Page& page, const std::string& what);
  void add_change(const Page& page, const std::string& type);
  // A row of the log: a deletion, a restore or a move, under `log_id`.
  void add_log_change(const Page& page, const std::string& log_type,
                      const std::string& log_action, long log_id);
  void create(int ns);
  void edit();
  void remove();
  void restore();
  void move();
  void purge();
  std::string page_json(const Page& page) const;
  std::string listing(const std::map<std::string, std::string>& query) const;
  std::string changes(const std::map<std::string, std::string>& query) const;
  std::string moves(const std::map<std::string, std::string>& query) const;
  std::string info(const std::string& page_id) const;
  HttpResponse parse(const std::string& page_id) const;

  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::int64_t clock_;  // seconds since the epoch
  int next_id_ = 1;
  int next_name_ = 1;
  long next_rcid_ = 1;
  long next_log_id_ = 1;
  std::map<int, Page> pages_;
  std::vector<Change> changes_;
  std::vector<Move> moves_;
  std::string newest_purged_;  // the newest timestamp a purge removed
};

}  // namespace vornik::testing

#endif  // VORNIK_TESTS_SYNC_MODEL_WIKI_H_
