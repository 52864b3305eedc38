// Answers of a fake MediaWiki, shaped like a real 1.39's with
// formatversion=2 (tests/mediawiki/samples/): listing and
// page-information entries, change-list and move-log rows, the answers that
// hold them, parse and error answers.
//
// Texts (titles, times, HTML, error infos) are put into the JSON as they
// are: a caller that needs a quote or a backslash writes it escaped.
#ifndef VORNIK_TESTS_FAKES_MEDIAWIKI_ANSWERS_H_
#define VORNIK_TESTS_FAKES_MEDIAWIKI_ANSWERS_H_

#include <string>
#include <vector>

namespace vornik::test {

// A page as a listing or a page-information answer gives it
// (prop=revisions|info, rvprop=timestamp, inprop=url).
struct ListedPage {
  long id = 0;
  int ns = 0;
  std::string title;
  std::string revision_time;  // of the latest revision
  long revision = 0;          // its id (`revid`); 0: not written
  std::string touched;        // of the last render; "" for revision_time
  std::string url;            // `fullurl`
  // With the members of a real answer that the reader passes over (page
  // language, last revision, length, the edit and canonical addresses), so
  // that an answer weighs what a real one does. The edit address is made
  // from a url of the form {origin}/wiki/{title}.
  bool all_members = false;
};
std::string listed_page(const ListedPage& page);

// An existing page of namespace 0 at http://wiki.test/wiki/{id}, last
// touched when it was last edited unless `touched` says otherwise.
std::string page_entry(long id, const std::string& title, const std::string& timestamp,
                       const std::string& touched = "");
// A page deleted or never made, as page information gives it.
std::string missing_entry(long id);

// A row of the change list (rcprop=title|ids|timestamp|loginfo).
struct ChangeRow {
  std::string type;  // "new", "edit" or "log"
  int ns = 0;
  std::string title;
  long page_id = 0;
  long rcid = 0;  // 0: not written
  std::string timestamp;
  // Rows of the log only (`log_type` not empty): the log entry.
  std::string log_type{};  // "delete", "move", ...
  std::string log_action{};
  long log_id = 0;
};
std::string change_row(const ChangeRow& row);

// A row of namespace 0 with the title "T".
std::string change(const std::string& type, long page_id, const std::string& timestamp);
// A log row of namespace 0 with the title "T".
std::string log_change(long page_id, const std::string& timestamp, const std::string& log_type,
                       const std::string& log_action, long log_id = 8);
// A log row whose action was hidden from the reader (rcdeleted): no page,
// no log type, only its ids and time.
std::string hidden_log_change(long rcid, const std::string& timestamp);
// A row as rcprop=timestamp gives it: its type and time alone.
std::string change_time(const std::string& type, const std::string& timestamp);

// An entry of the move log: `ns`/`title` the old title, `pageid` the
// redirect left there (0 without one), `logpage` the moved page.
struct MoveRow {
  long log_id = 0;
  std::string timestamp;
  int ns = 0;
  std::string title;
  long redirect_id = 0;
  long page_id = 0;
  int target_ns = 0;
  std::string target_title;
};
std::string move_row(const MoveRow& row);

// The move of page `logpage` from "Old" in `from_ns` to "New" in
// `target_ns`; its log id is ten times `logpage`.
std::string move_entry(long logpage, int from_ns, int target_ns, long redirect_id,
                       const std::string& timestamp);

// A query answer whose `query.pages` is `pages` (a JSON list or object),
// continued by `gapcontinue` unless that is empty.
std::string pages_answer(const std::string& pages, const std::string& gapcontinue = "");
// A real wiki's answer to a listing with no pages: no `query` at all.
std::string empty_listing_answer();
std::string changes_answer(const std::vector<std::string>& rows,
                           const std::string& rccontinue = "");
std::string move_log_answer(const std::vector<std::string>& rows,
                            const std::string& lecontinue = "");
// `answer` (a JSON object) with the wiki's clock, as curtimestamp asks.
std::string with_wiki_time(const std::string& answer, const std::string& time);

// With the id of the revision rendered when `revision` is not 0.
std::string parse_answer(long id, const std::string& html, const std::string& title = "T",
                         long revision = 0);
// The time of revision `revision` of page `id` (revids=, rvprop=timestamp|ids).
std::string revision_time_answer(long id, long revision, const std::string& time);
std::string error_answer(const std::string& code, const std::string& info);
// The parse of a page deleted or never made.
std::string no_such_page_answer(long id);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_MEDIAWIKI_ANSWERS_H_
