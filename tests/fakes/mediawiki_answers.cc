/*
 * Builds a fake wiki's JSON by joining strings, without a JSON library and without escaping. Small
 * builders make single entries and rows; the answer builders take those finished texts and wrap
 * them in the envelope that query_answer writes, with a continuation if there is more to fetch.
 * The shorter builders fill a struct with fixed values and hand it to the full one, so each shape
 * is written in one place. Everything here is a pure function of its arguments, with no shared
 * state.
 */
#include "tests/fakes/mediawiki_answers.h"

namespace vornik::test {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The comma depends on the list being non-empty so far, which holds from the second item on
// because the rows are JSON objects and not empty strings. No items give an empty string, and so
// the callers' "[]".
std::string joined(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) {
    if (!list.empty()) list += ",";
    list += item;
  }
  return list;
}

// {"batchcomplete":true,["continue":{...},]"query":{"{member}":{items}}}: a
// list's continuation names its own parameter and "-||", the generator's
// "gapcontinue||".
// The items are copied once: a benchmark's answers are large.
std::string query_answer(const std::string& member, const std::string& items,
                         const std::string& continue_name, const std::string& continue_value) {
  std::string answer;
  // 128 bytes leave room for the envelope around the items, so that appending large items need not
  // grow the string again.
  answer.reserve(items.size() + 128);
  answer += "{\"batchcomplete\":true,";
  if (!continue_value.empty()) {
    // ApiAsk::after builds the same pair for the follow-up request, so the two must change
    // together.
    std::string rest = continue_name == "gapcontinue" ? "gapcontinue||" : "-||";
    answer += "\"continue\":{" + quoted(continue_name) + ":" + quoted(continue_value) +
              ",\"continue\":" + quoted(rest) + "},";
  }
  answer += "\"query\":{" + quoted(member) + ":";
  answer += items;
  answer += "}}";
  return answer;
}

// The address to edit the page at `url` ({origin}/wiki/{title}).
std::string edit_url(const std::string& url) {
  std::size_t at = url.find("/wiki/");
  if (at == std::string::npos) return url;
  return url.substr(0, at) + "/w/index.php?title=" + url.substr(at + 6) + "&action=edit";
}

}  // namespace

std::string listed_page(const ListedPage& page) {
  std::string id = std::to_string(page.id);
  // Members are added in a fixed order, with the optional ones slotted in between. Each optional
  // piece brings its own comma, so the object stays valid JSON whichever of them are left out.
  std::string json =
      "{\"pageid\":" + id + ",\"ns\":" + std::to_string(page.ns) +
      ",\"title\":" + quoted(page.title) + ",\"revisions\":[{" +
      (page.revision != 0 ? "\"revid\":" + std::to_string(page.revision) + "," : "") +
      "\"timestamp\":" + quoted(page.revision_time) + "}],\"contentmodel\":\"wikitext\",";
  if (page.all_members) {
    json +=
        "\"pagelanguage\":\"en\",\"pagelanguagehtmlcode\":\"en\","
        "\"pagelanguagedir\":\"ltr\",";
  }
  json += "\"touched\":" + quoted(page.touched.empty() ? page.revision_time : page.touched);
  // The last revision's id is written as the page's own id, whatever `revision` holds, and the
  // length is the same for all pages; neither can be used to tell revisions apart.
  if (page.all_members) json += ",\"lastrevid\":" + id + ",\"length\":2200,\"new\":true";
  json += ",\"fullurl\":" + quoted(page.url);
  if (page.all_members) {
    json += ",\"editurl\":" + quoted(edit_url(page.url)) + ",\"canonicalurl\":" + quoted(page.url);
  }
  return json + "}";
}

std::string page_entry(long id, const std::string& title, const std::string& timestamp,
                       const std::string& touched) {
  return listed_page({.id = id,
                      .title = title,
                      .revision_time = timestamp,
                      .touched = touched,
                      .url = "http://wiki.test/wiki/" + std::to_string(id)});
}

std::string missing_entry(long id) {
  return "{\"pageid\":" + std::to_string(id) + ",\"missing\":true}";
}

// The log members depend on `log_type` and not on `type`: a row of type "log" with an empty
// `log_type` is written without them, and `log_id` and `log_action` are then ignored.
std::string change_row(const ChangeRow& row) {
  std::string json = "{\"type\":" + quoted(row.type) + ",\"ns\":" + std::to_string(row.ns) +
                     ",\"title\":" + quoted(row.title) +
                     ",\"pageid\":" + std::to_string(row.page_id);
  // A row without an rcid leaves the member out altogether instead of writing 0.
  if (row.rcid != 0) json += ",\"rcid\":" + std::to_string(row.rcid);
  json += ",\"timestamp\":" + quoted(row.timestamp);
  if (!row.log_type.empty()) {
    json += ",\"logid\":" + std::to_string(row.log_id) + ",\"logtype\":" + quoted(row.log_type) +
            ",\"logaction\":" + quoted(row.log_action) + ",\"logparams\":{}";
  }
  return json + "}";
}

std::string change(const std::string& type, long page_id, const std::string& timestamp) {
  return change_row({.type = type, .title = "T", .page_id = page_id, .timestamp = timestamp});
}

// An empty `log_type` would drop the log id and action from the row as well, since change_row
// takes it as the sign of a log entry.
std::string log_change(long page_id, const std::string& timestamp, const std::string& log_type,
                       const std::string& log_action, long log_id) {
  return change_row({.type = "log",
                     .title = "T",
                     .page_id = page_id,
                     .timestamp = timestamp,
                     .log_type = log_type,
                     .log_action = log_action,
                     .log_id = log_id});
}

// Written by hand, because change_row would put in the namespace, title and page id that a hidden
// row must not show.
std::string hidden_log_change(long rcid, const std::string& timestamp) {
  return "{\"type\":\"log\",\"actionhidden\":true,\"rcid\":" + std::to_string(rcid) +
         ",\"timestamp\":" + quoted(timestamp) + "}";
}

std::string change_time(const std::string& type, const std::string& timestamp) {
  return "{\"type\":" + quoted(type) + ",\"timestamp\":" + quoted(timestamp) + "}";
}

// Whether the redirect was suppressed is derived from `redirect_id`: 0 gives a pageid of 0 and
// suppressredirect true, any other id gives false, so the two members cannot contradict each
// other.
std::string move_row(const MoveRow& row) {
  return "{\"logid\":" + std::to_string(row.log_id) + ",\"ns\":" + std::to_string(row.ns) +
         ",\"title\":" + quoted(row.title) + ",\"pageid\":" + std::to_string(row.redirect_id) +
         ",\"logpage\":" + std::to_string(row.page_id) +
         ",\"params\":{\"target_ns\":" + std::to_string(row.target_ns) +
         ",\"target_title\":" + quoted(row.target_title) +
         ",\"suppressredirect\":" + (row.redirect_id == 0 ? "true" : "false") +
         "},\"type\":\"move\",\"action\":\"move\",\"timestamp\":" + quoted(row.timestamp) + "}";
}

// move_entry(7, 0, 4, 0, time) gives log entry 70: page 7 moved from "Old" in namespace 0 to "New"
// in namespace 4, with no redirect left behind.
std::string move_entry(long logpage, int from_ns, int target_ns, long redirect_id,
                       const std::string& timestamp) {
  return move_row({.log_id = logpage * 10,
                   .timestamp = timestamp,
                   .ns = from_ns,
                   .title = "Old",
                   .redirect_id = redirect_id,
                   .page_id = logpage,
                   .target_ns = target_ns,
                   .target_title = "New"});
}

// Unlike the row answers below, this one adds no brackets: `pages` must already be a complete JSON
// value, even for a single entry.
std::string pages_answer(const std::string& pages, const std::string& gapcontinue) {
  return query_answer("pages", pages, "gapcontinue", gapcontinue);
}

std::string empty_listing_answer() { return "{\"batchcomplete\":true}"; }

std::string changes_answer(const std::vector<std::string>& rows, const std::string& rccontinue) {
  return query_answer("recentchanges", "[" + joined(rows) + "]", "rccontinue", rccontinue);
}

std::string move_log_answer(const std::vector<std::string>& rows, const std::string& lecontinue) {
  return query_answer("logevents", "[" + joined(rows) + "]", "lecontinue", lecontinue);
}

// The opening brace of `answer` is cut off and a new one written before the clock, so
// {"batchcomplete":true} becomes {"curtimestamp":"...","batchcomplete":true}. The answer must
// start with its brace, with no space before it, and hold at least one member, or the comma would
// be left dangling.
std::string with_wiki_time(const std::string& answer, const std::string& time) {
  return "{\"curtimestamp\":" + quoted(time) + "," + answer.substr(1);
}

std::string parse_answer(long id, const std::string& html, const std::string& title,
                         long revision) {
  // The revision member is built with its leading comma, so that leaving it out leaves no gap
  // between the page id and the text.
  std::string rendered = revision != 0 ? ",\"revid\":" + std::to_string(revision) : "";
  return "{\"parse\":{\"title\":" + quoted(title) + ",\"pageid\":" + std::to_string(id) + rendered +
         ",\"text\":" + quoted(html) + "}}";
}

std::string revision_time_answer(long id, long revision, const std::string& time) {
  return "{\"batchcomplete\":true,\"query\":{\"pages\":[{\"pageid\":" + std::to_string(id) +
         ",\"ns\":0,\"title\":\"T\",\"revisions\":[{\"revid\":" + std::to_string(revision) +
         ",\"parentid\":0,\"timestamp\":" + quoted(time) + "}]}]}}";
}

std::string error_answer(const std::string& code, const std::string& info) {
  return "{\"error\":{\"code\":" + quoted(code) + ",\"info\":" + quoted(info) +
         ",\"docref\":\"See api.php for API usage.\"}}";
}

std::string no_such_page_answer(long id) {
  return error_answer("nosuchpageid", "There is no page with ID " + std::to_string(id) + ".");
}

}  // namespace vornik::test
