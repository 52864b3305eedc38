// Test helpers for the MediaWiki reader: a fake api.php on 127.0.0.1 that
// answers exact request targets from a table, and builders for answers shaped
// like a real MediaWiki 1.39's. Header-only, for the reader's tests; the
// FakeApi owns its answers and its server, which stops when it goes.
#ifndef VORNIK_TESTS_MEDIAWIKI_FAKE_API_H_
#define VORNIK_TESTS_MEDIAWIKI_FAKE_API_H_

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/http/http_client.h"
#include "tests/support/test_server.h"

namespace vornik::testing {

// Request targets as the fake sees them: "/w/api.php?" + the query.
inline const std::string API = "/w/api.php?action=";

inline std::string listing_target(const std::string& name_space = "0",
                                  const std::string& continuation = "") {
  return API +
         "query&format=json&formatversion=2&generator=allpages&gapnamespace=" +
         name_space + "&gaplimit=500" + continuation +
         "&prop=revisions|info&rvprop=timestamp&inprop=url";
}
inline std::string parse_target(const std::string& page_id) {
  return API + "parse&format=json&formatversion=2&pageid=" + page_id +
         "&prop=text";
}
inline const std::string OLDEST_TARGET =
    API +
    "query&format=json&formatversion=2&list=recentchanges&rcdir=newer"
    "&rclimit=1&rcprop=timestamp";
// The oldest change, with the wiki's clock: the first request of an
// incremental read that looks for re-rendered pages.
inline const std::string OLDEST_TIMED_TARGET = OLDEST_TARGET + "&curtimestamp=1";
inline const std::string NEWEST_TARGET =
    API +
    "query&format=json&formatversion=2&list=recentchanges&rcdir=older"
    "&rclimit=1&rcprop=timestamp";
inline const std::string MOVE_LOG_PREFIX =
    API + "query&format=json&formatversion=2&list=logevents&letype=move";
inline std::string move_log_target(const std::string& encoded_start,
                                   const std::string& continuation = "") {
  return MOVE_LOG_PREFIX + "&lestart=" + encoded_start +
         "&ledir=newer&lelimit=500&leprop=ids|title|timestamp|details" +
         continuation;
}
inline std::string changes_target(const std::string& encoded_start,
                                  const std::string& name_space = "0") {
  return API +
         "query&format=json&formatversion=2&list=recentchanges&rcnamespace=" +
         name_space + "&rcstart=" + encoded_start +
         "&rcdir=newer&rclimit=500"
         "&rcprop=title|ids|timestamp|loginfo&rctype=edit|new|log";
}
inline std::string info_target(const std::string& page_id) {
  return API + "query&format=json&formatversion=2&pageids=" + page_id +
         "&prop=revisions|info&rvprop=timestamp&inprop=url";
}

// A listing or page-information entry of an existing page, last touched
// when it was last edited unless `touched` says otherwise.
inline std::string page_entry(int id, const std::string& title,
                              const std::string& timestamp,
                              const std::string& touched = "") {
  return "{\"pageid\":" + std::to_string(id) +
         ",\"ns\":0,\"title\":\"" + title + "\",\"revisions\":[{\"timestamp\":\"" +
         timestamp + "\"}],\"contentmodel\":\"wikitext\",\"touched\":\"" +
         (touched.empty() ? timestamp : touched) + "\",\"fullurl\":" +
         "\"http://wiki.test/wiki/" + std::to_string(id) + "\"}";
}
inline std::string missing_entry(int id) {
  return "{\"pageid\":" + std::to_string(id) + ",\"missing\":true}";
}
// A query answer whose "/query/pages" holds `pages` (a JSON list or object).
inline std::string pages_answer(const std::string& pages,
                                const std::string& continuation = "") {
  std::string answer = "{\"batchcomplete\":true,";
  if (!continuation.empty()) {
    answer += "\"continue\":{\"gapcontinue\":\"" + continuation +
              "\",\"continue\":\"gapcontinue||\"},";
  }
  return answer + "\"query\":{\"pages\":" + pages + "}}";
}
// An answer with the wiki's clock added, as `curtimestamp=1` asks for.
inline std::string with_wiki_time(const std::string& answer,
                                  const std::string& time) {
  return "{\"curtimestamp\":\"" + time + "\"," + answer.substr(1);
}
inline std::string parse_answer(int id, const std::string& html) {
  return "{\"parse\":{\"title\":\"T\",\"pageid\":" + std::to_string(id) +
         ",\"text\":\"" + html + "\"}}";
}
inline const std::string NO_SUCH_PAGE_ANSWER =
    "{\"error\":{\"code\":\"nosuchpageid\",\"info\":\"There is no page with "
    "ID 43.\"}}";
// One change-list entry; `extra` is appended inside the object.
inline std::string change(const std::string& type, int page_id,
                          const std::string& timestamp,
                          const std::string& extra = "") {
  return "{\"type\":\"" + type + "\",\"ns\":0,\"title\":\"T\",\"pageid\":" +
         std::to_string(page_id) + ",\"timestamp\":\"" + timestamp + "\"" +
         extra + "}";
}
inline std::string changes_answer(const std::vector<std::string>& changes) {
  std::string list;
  for (const std::string& c : changes) list += (list.empty() ? "" : ",") + c;
  return "{\"batchcomplete\":true,\"query\":{\"recentchanges\":[" + list +
         "]}}";
}

// A move-log entry as MediaWiki 1.39 gives it: `ns`/`title` the old title,
// `pageid` the redirect left there (0 without one), `logpage` the moved page;
// its `logid` is ten times `logpage`.
inline std::string move_entry(int logpage, int from_ns, int target_ns,
                              int redirect_id, const std::string& timestamp) {
  return "{\"logid\":" + std::to_string(logpage * 10) + ",\"ns\":" +
         std::to_string(from_ns) +
         ",\"title\":\"Old\",\"pageid\":" + std::to_string(redirect_id) +
         ",\"logpage\":" + std::to_string(logpage) +
         ",\"params\":{\"target_ns\":" + std::to_string(target_ns) +
         ",\"target_title\":\"New\",\"suppressredirect\":" +
         (redirect_id == 0 ? "true" : "false") +
         "},\"type\":\"move\",\"action\":\"move\",\"timestamp\":\"" +
         timestamp + "\"}";
}
inline std::string move_log_answer(const std::vector<std::string>& moves,
                                   const std::string& lecontinue = "") {
  std::string list;
  for (const std::string& m : moves) list += (list.empty() ? "" : ",") + m;
  std::string answer = "{\"batchcomplete\":true,";
  if (!lecontinue.empty()) {
    answer += "\"continue\":{\"lecontinue\":\"" + lecontinue +
              "\",\"continue\":\"-||\"},";
  }
  return answer + "\"query\":{\"logevents\":[" + list + "]}}";
}
inline std::string error_answer(const std::string& code,
                                const std::string& info) {
  return "{\"error\":{\"code\":\"" + code + "\",\"info\":\"" + info +
         "\",\"docref\":\"See api.php for API usage.\"}}";
}

// The fake api.php at /w. Unknown targets get a 404 whose body names the
// target, except the two requests every read makes in passing: the newest
// change (an empty change list, unless set) and the move log (empty, unless
// set). Requests to /wiki are redirected to /w.
class FakeApi {
 public:
  FakeApi()
      : server_([this](const HttpRequest& request) { return answer(request); }) {}

  void on(const std::string& target, std::string json, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[target] = {std::move(json), status};
  }
  std::string wiki() const { return server_.base_url() + "/w"; }
  // The wiki's former address: every request there is redirected (301) to
  // the same request at wiki().
  std::string moved_wiki() const { return server_.base_url() + "/wiki"; }
  std::vector<std::string> targets() const { return server_.targets(); }

 private:
  HttpResponse answer(const HttpRequest& request) {
    if (request.target.starts_with("/wiki/")) {
      HttpResponse moved = json_response("", 301);
      moved.headers.emplace_back("Location", "/w/" + request.target.substr(6));
      return moved;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(request.target);
    if (it == answers_.end() && request.target == NEWEST_TARGET) {
      return json_response(changes_answer({}), 200);
    }
    if (it == answers_.end() && request.target.starts_with(MOVE_LOG_PREFIX)) {
      return json_response(move_log_answer({}), 200);
    }
    if (it == answers_.end()) {
      return json_response("no answer for " + request.target, 404);
    }
    return json_response(it->second.first, it->second.second);
  }

  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, int>> answers_;
  TestServer server_;
};

}  // namespace vornik::testing

#endif  // VORNIK_TESTS_MEDIAWIKI_FAKE_API_H_
