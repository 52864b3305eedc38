#include "tests/shapes/shape_mutation.h"

#include <array>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "src/confluence/confluence_reader.h"
#include "src/mediawiki/mediawiki_cursor.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/api_server.h"
#include "tests/fakes/fake_confluence.h"
#include "tests/fakes/mediawiki_answers.h"
#include "tests/fakes/mediawiki_asks.h"
#include "tests/shapes/confluence_value_mutation.h"
#include "tests/shapes/time_mutation.h"
#include "tests/shapes/value_mutation.h"
#include "tests/support/in_process_requests.h"
#include "tests/support/test_server.h"

namespace vornik::test {
namespace {

// The incremental reads' cursors: the MediaWiki one before every change of
// the fake, the Confluence one a minute after its first page (the search
// reaches back a day, so it finds all three).
const std::string MEDIAWIKI_CURSOR = "2026-12-15T03:38:00Z";
const std::string CONFLUENCE_CURSOR = "2024-01-15T10:32:30Z";
// The clock the fake MediaWiki tells in its first answers.
const std::string MEDIAWIKI_CLOCK = "2026-12-15T04:30:00Z";

enum Read { MEDIAWIKI_FULL, MEDIAWIKI_INCREMENTAL, CONFLUENCE_FULL, CONFLUENCE_INCREMENTAL, READS };

// What a trial changes: an answer's shape; the values a Confluence next link
// asks for; or a time pushed into the future, the first answer's clock kept,
// removed or made untrusted.
enum Family { SHAPE, CONFLUENCE_LINK_VALUE, TIME_IN_FUTURE, FAMILIES };

// The Date header of the fake Confluence's answers: the site's clock, an
// hour before the test machine's.
const std::string CONFLUENCE_DATE = "Tue, 15 Dec 2026 11:00:00 GMT";

const char* read_name(int read) {
  switch (read) {
    case MEDIAWIKI_FULL: return "MediaWiki full read";
    case MEDIAWIKI_INCREMENTAL: return "MediaWiki incremental read";
    case CONFLUENCE_FULL: return "Confluence full read";
    default: return "Confluence incremental read";
  }
}

// The pages a read must hand (or, incremental, hand or delete).
std::set<std::string> expected_pages(int read) {
  switch (read) {
    case MEDIAWIKI_FULL: return {"1", "2", "3"};
    case MEDIAWIKI_INCREMENTAL:
      // 1 edited, 4 deleted, 5 moved into the namespace, 2 re-rendered.
      return {"1", "2", "4", "5"};
    default: return {generated_id(1), generated_id(2), generated_id(3)};
  }
}

std::string joined(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}

std::string kind_name(const JsonValue& value) {
  if (value.is_null()) return "null";
  if (value.is_bool()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "a list";
  return "an object";
}

// A value of each JSON kind.
std::array<JsonValue, 6> one_of_each_kind() {
  return {JsonValue(nullptr), JsonValue(true),        JsonValue(std::uint64_t{7}),
          JsonValue("x"),     JsonValue(JsonArray{}), JsonValue(JsonObject{})};
}

// `kind` (a value of the kind wanted) holding what `value` holds where the
// two kinds can: an id 12 becomes "12" and back, an object the list of its
// member values and a list an object of its entries, so that a change of
// kind is not also a change of value (nor entries dropped).
JsonValue same_value_as(const JsonValue& value, const JsonValue& kind) {
  if (kind.is_array() && value.is_object()) {
    JsonArray values;
    for (const JsonMember& m : *value.if_object()) values.push_back(m.value);
    return JsonValue(std::move(values));
  }
  if (kind.is_object() && value.is_array()) {
    JsonObject members;
    for (const JsonValue& v : *value.if_array()) {
      members.push_back({std::to_string(members.size()), v});
    }
    return JsonValue(std::move(members));
  }
  if (kind.is_string() && value.if_u64() != nullptr) {
    return JsonValue(std::to_string(*value.if_u64()));
  }
  if (kind.is_number() && value.is_string()) {
    const std::string& text = *value.if_string();
    bool digits = !text.empty() && text.size() < 19 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) return JsonValue(static_cast<std::uint64_t>(std::stoull(text)));
  }
  return kind;
}

// Rebuilds an answer with one change at the site numbered `target` (sites
// counted in the order visited); with no target it only counts the sites.
class Mutator {
 public:
  // `listing`: the answer is one of MediaWiki's listing, where an answer
  // without `query` is a real one (no pages).
  Mutator(Choices* choices, std::size_t target, bool listing)
      : choices_(choices), target_(target), listing_(listing) {}

  JsonValue rebuilt(const JsonValue& value, const std::string& path) {
    if (const JsonArray* list = value.if_array()) {
      JsonArray out;
      for (std::size_t i = 0; i < list->size(); ++i) {
        out.push_back(entry((*list)[i], joined(path, std::to_string(i))));
      }
      return JsonValue(std::move(out));
    }
    const JsonObject* object = value.if_object();
    if (object == nullptr) return value;
    // MediaWiki's pages as an object: its members are entries.
    bool entries = path == "query.pages";
    JsonObject out;
    for (const JsonMember& m : *object) {
      std::string at = joined(path, m.name);
      if (entries) {
        out.push_back({m.name, entry(m.value, at)});
      } else if (hit()) {
        mutate_member(m, path, at, out);
      } else {
        out.push_back({m.name, rebuilt(m.value, at)});
      }
    }
    return JsonValue(std::move(out));
  }

  std::size_t sites() const { return seen_; }
  const std::string& described() const { return described_; }

 private:
  bool hit() { return seen_++ == target_; }

  // An entry of a list (or of MediaWiki's pages): made a non-object.
  JsonValue entry(const JsonValue& value, const std::string& at) {
    if (!value.is_object() || !hit()) return rebuilt(value, at);
    std::array<JsonValue, 6> kinds = one_of_each_kind();
    const JsonValue& made = kinds[choices_->below(5)];  // never the object
    described_ = "`" + at + "` made " + kind_name(made);
    return made;
  }

  // A continuation removed or renamed only ends a walk early, and a
  // listing's `query` removed makes it a real listing of no pages: answers
  // no reader can tell from real ones. Only their kind is changed.
  bool keeps_a_real_answer(const std::string& path, const std::string& name) const {
    return (path.empty() && (name == "continue" || name == "_links")) || path == "continue" ||
           (path == "_links" && name == "next") || (listing_ && path.empty() && name == "query");
  }

  void mutate_member(const JsonMember& m, const std::string& path, const std::string& at,
                     JsonObject& out) {
    std::size_t how = keeps_a_real_answer(path, m.name) ? 2 : choices_->below(3);
    if (how == 0) {
      described_ = "`" + at + "` removed";
      return;
    }
    if (how == 1) {
      described_ = "`" + at + "` renamed to `" + m.name + "_`";
      out.push_back({m.name + "_", m.value});
      return;
    }
    std::vector<JsonValue> others;
    for (JsonValue& v : one_of_each_kind()) {
      if (kind_name(v) != kind_name(m.value)) others.push_back(same_value_as(m.value, v));
    }
    JsonValue made = others[choices_->below(others.size())];
    described_ = "`" + at + "` made " + kind_name(made);
    out.push_back({m.name, std::move(made)});
  }

  Choices* choices_;
  std::size_t target_;
  bool listing_;
  std::size_t seen_ = 0;
  std::string described_;
};

// The change of one answer's text, described; the text unchanged when it is
// not a JSON object or has nothing to change.
std::string mutated(const std::string& text, bool listing, Choices& choices,
                    std::string& described) {
  Result<JsonValue> answer = parse_json(text);
  if (!answer) return text;
  Mutator counter(nullptr, std::numeric_limits<std::size_t>::max(), listing);
  counter.rebuilt(*answer, "");
  if (counter.sites() == 0) return text;
  Mutator mutator(&choices, choices.below(counter.sites()), listing);
  JsonValue changed = mutator.rebuilt(*answer, "");
  described = mutator.described();
  return to_json_text(changed);
}

// A page of the fake MediaWiki as the listing and page information give it.
std::string listed(long id, int ns, const std::string& title, const std::string& time,
                   const std::string& touched = "", long revision = 0) {
  return listed_page({.id = id,
                      .ns = ns,
                      .title = title,
                      .revision_time = time,
                      .revision = revision,
                      .touched = touched,
                      .url = "http://wiki.test/wiki/" + std::to_string(id)});
}

std::map<std::string, std::string> mediawiki_answers() {
  std::map<std::string, std::string> answers;
  auto on = [&](const ApiAsk& ask, std::string json) { answers[describe(ask)] = std::move(json); };
  std::string newest = changes_answer({change_time("edit", "2026-12-15T04:00:00Z")});
  on(ask::newest_change(), newest);
  on(ask::newest_change().with_wiki_time(), with_wiki_time(newest, MEDIAWIKI_CLOCK));
  on(ask::oldest_change().with_wiki_time(),
     with_wiki_time(changes_answer({change_time("new", "2026-12-01T00:00:00Z")}), MEDIAWIKI_CLOCK));
  // The first batch is cut by the wiki's result-size limit: page 2 lacks
  // its information until the batch is asked again with the continuation.
  on(ask::listing(),
     "{\"continue\":{\"incontinue\":\"2|Two\",\"continue\":\"||revisions\"},\"query\":{\"pages\":"
     "[" +
         listed(1, 0, "One", "2026-12-02T00:00:00Z", "", 10) +
         ",{\"pageid\":2,\"ns\":0,\"title\":\"Two\",\"revisions\":[{\"revid\":20,\"timestamp\":"
         "\"2026-12-03T00:00:00Z\"}]}]}}");
  on(ask::listing().continued({{"continue", "||revisions"}, {"incontinue", "2|Two"}}),
     "{\"batchcomplete\":true,\"continue\":{\"gapcontinue\":\"C\",\"continue\":\"gapcontinue||\"},"
     "\"query\":{\"pages\":[{\"pageid\":1,\"ns\":0,\"title\":\"One\"},{\"pageid\":2,\"ns\":0,"
     "\"title\":\"Two\",\"touched\":\"2026-12-15T03:40:00Z\",\"fullurl\":"
     "\"http://wiki.test/wiki/2\"}]}}");
  // Pages as an object.
  on(ask::listing().after("C"), "{\"batchcomplete\":true,\"query\":{\"pages\":{\"3\":" +
                                    listed(3, 0, "Three", "2026-12-04T00:00:00Z", "", 30) + "}}}");
  // Each parse renders the revision listed (its id ten times the page's),
  // but page 3 was edited between its listing and its parse.
  for (long id : {1, 2, 3, 5}) {
    long rendered = id == 3 ? 31 : id * 10;
    on(ask::parse(id), parse_answer(id, "<p>page " + std::to_string(id) + "</p>", "T", rendered));
  }
  on(ask::revision_time(31), revision_time_answer(3, 31, "2026-12-04T00:00:05Z"));
  on(ask::changes(MEDIAWIKI_CURSOR),
     changes_answer({change("edit", 1, "2026-12-15T03:39:00Z"),
                     log_change(4, "2026-12-15T03:39:10Z", "delete", "delete", 20),
                     hidden_log_change(30, "2026-12-15T03:39:20Z"),
                     log_change(0, "2026-12-15T03:39:30Z", "newusers", "create", 21)}));
  on(ask::page_info({1, 4}),
     pages_answer("[" + listed(1, 0, "One", "2026-12-15T03:39:00Z", "", 10) + "," +
                  missing_entry(4) + "]"));
  on(ask::move_log(MEDIAWIKI_CURSOR),
     move_log_answer({move_entry(5, 4, 0, 0, "2026-12-15T03:39:40Z"),
                      "{\"logid\":61,\"actionhidden\":true,\"type\":\"move\",\"action\":\"move\","
                      "\"timestamp\":\"2026-12-15T03:39:50Z\"}"}));
  on(ask::page_info(5),
     pages_answer("[" + listed(5, 0, "Five", "2026-12-15T03:39:40Z", "", 50) + "]"));
  return answers;
}

}  // namespace

struct MutatedWikis::State {
  std::mutex mutex;
  Choices* choices = nullptr;
  long target = -1;  // the answer to change, counted from 0 in each read
  long answered = 0;
  Family family = SHAPE;
  ClockChange clock_change = ClockChange::kept;
  std::optional<std::string> first_clock;  // what the read's first answer told
  std::string described;
  std::array<long, READS> answers_of_read{};

  std::map<std::string, std::string> mediawiki = mediawiki_answers();
  FakeConfluence confluence{
      FakeSite{.contents = generated_pages(ConfluenceFlavor::cloud, "DOC", 3), .max_limit = 2}};
  InProcessRequests mediawiki_wiki{
      [this](const HttpRequest& r) {
        return answer_api(r, [this](const RequestTarget& asked) { return answer_mediawiki(asked); },
                          {});
      },
      {},
      Keep::nothing};
  InProcessRequests confluence_site{
      [this](const HttpRequest& r) { return answer_confluence(r); }, {}, Keep::nothing};

  HttpResponse answer_mediawiki(const RequestTarget& request) {
    ApiAsk asked = ask_of(request);
    std::string key = describe(asked);
    std::lock_guard<std::mutex> lock(mutex);
    auto found = mediawiki.find(key);
    if (found == mediawiki.end()) return json_response("no answer for " + key, 404);
    return answered_with(json_response(found->second), key, &asked.continuation);
  }

  HttpResponse answer_confluence(const HttpRequest& request) {
    HttpResponse response = confluence.answer(request);
    if (response.status != 200) return response;
    std::lock_guard<std::mutex> lock(mutex);
    std::string path = parse_request_target(request.target).path;
    response.headers.emplace_back("Date", CONFLUENCE_DATE);
    return answered_with(std::move(response), path);
  }

  // Holds `mutex`. `sent`: the continuation a MediaWiki request sent, whose
  // answer may have a value changed in place of its shape.
  HttpResponse answered_with(HttpResponse response, const std::string& what,
                             const Parameters* sent = nullptr) {
    long index = answered++;
    if (index == 0) {
      change_clock(response);
      std::optional<std::string> date;
      for (const auto& [name, value] : response.headers) {
        if (name == "Date") date = value;
      }
      first_clock = clock_told(response.body, date);
    }
    if (index == target && choices != nullptr) {
      std::string change = "no change";
      response.body = mutated_by_family(response.body, what, sent, change);
      described = "answer " + std::to_string(index) + " (" + what + "): " + change;
    }
    return response;
  }

  // A mark a full read writes to resume from must name the start of a batch
  // and come after every page the listing gives before it: the run that
  // resumes there never reads them. In this wiki the one batch before such
  // a point is the first, of pages 1 and 2 (a changed answer may name
  // another start).
  static std::optional<std::string> resume_point_fault(const std::string& cursor,
                                                       const std::set<std::string>& handed) {
    std::optional<ResumePoint> point = read_resume_cursor(cursor);
    if (!starts_a_batch(point->members)) return "a resume mark at no batch's start: " + cursor;
    for (const char* page : {"1", "2"}) {
      if (handed.count(page) == 0) {
        return "a resume mark (" + cursor + ") before page " + page + " was handed";
      }
    }
    return std::nullopt;
  }

  // The first answer's clock, as the trial's clock change says. Holds
  // `mutex`.
  void change_clock(HttpResponse& response) {
    if (family != TIME_IN_FUTURE) return;
    response.body = with_clock_changed(response.body, clock_change);
    for (auto at = response.headers.begin(); at != response.headers.end(); ++at) {
      if (at->first != "Date") continue;
      std::optional<std::string> date = date_changed(at->second, clock_change);
      if (date) {
        at->second = *date;
      } else {
        response.headers.erase(at);
      }
      break;
    }
  }

  // Holds `mutex`.
  std::string mutated_by_family(const std::string& body, const std::string& what,
                                const Parameters* sent, std::string& change) {
    switch (family) {
      case CONFLUENCE_LINK_VALUE: return with_next_link_asking_otherwise(body, *choices, change);
      case TIME_IN_FUTURE: {
        std::string pushed = with_time_in_future(body, *choices, change);
        change += std::string(change.empty() ? "" : ", ") + describe_clock_change(clock_change);
        return pushed;
      }
      default:
        if (sent != nullptr && choices->below(2) == 0) {
          return value_mutated(body, *sent, *choices, change);
        }
        return mutated(body, what.starts_with("listing"), *choices, change);
    }
  }

  // One read, with the answer `answer` changed (-1: none) as `how` says.
  Trial read(int which, long answer, Choices* with, Family how = SHAPE,
             ClockChange clock = ClockChange::kept) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      choices = with;
      target = answer;
      answered = 0;
      family = how;
      clock_change = clock;
      first_clock.reset();
      described = "no change";
    }
    std::set<std::string> handed;
    std::set<std::string> deleted;
    std::vector<std::string> marks;  // the times of every mark
    bool marked = false;             // a mark other than a point to resume from
    std::optional<std::string> bad_resume_point;
    Emit emit = [&](ReadItem item) {
      if (auto* page = std::get_if<PageItem>(&item)) handed.insert(page->address);
      if (auto* gone = std::get_if<DeleteItem>(&item)) deleted.insert(gone->address);
      if (auto* mark = std::get_if<MarkItem>(&item)) {
        if (std::optional<ResumePoint> point = read_resume_cursor(mark->cursor)) {
          if (!bad_resume_point) bad_resume_point = resume_point_fault(mark->cursor, handed);
          marks.push_back(two_part_cursor(point->began.changes, point->began.anchor));
        } else {
          marked = true;
          marks.push_back(mark->cursor);
        }
      }
      return Status();
    };
    Result<ReadOutcome> outcome = run_read(which, emit);
    Trial trial;
    {
      std::lock_guard<std::mutex> lock(mutex);
      trial.mutation = std::string(read_name(which)) + ", " + described;
      answers_of_read[which] = answered;
      choices = nullptr;
    }
    trial.read_failed = !outcome;
    if (bad_resume_point) {
      trial.violation = *bad_resume_point;
      return trial;
    }
    if (!outcome) {
      if (marked) trial.violation = "the read failed (" + outcome.error() + ") after a mark";
      return trial;
    }
    bool full = which == MEDIAWIKI_FULL || which == CONFLUENCE_FULL;
    if (full && !outcome->complete) trial.violation = "a full read ended incomplete";
    std::string bound;
    {
      std::lock_guard<std::mutex> lock(mutex);
      bound = mark_bound(first_clock, TEST_MACHINE_TIME);
    }
    for (const std::string& mark : marks) {
      if (std::optional<std::string> past = mark_past_bound(mark, bound)) {
        trial.violation = *past;
        return trial;
      }
    }
    // An incremental read that read every page instead (its cursor became
    // unusable) must hand what a full read hands.
    int expected = which;
    if (!full && outcome->complete) {
      full = true;
      expected = which == MEDIAWIKI_INCREMENTAL ? MEDIAWIKI_FULL : CONFLUENCE_FULL;
    }
    for (const std::string& page : expected_pages(expected)) {
      bool acted = handed.count(page) != 0 || (!full && deleted.count(page) != 0);
      if (!acted) {
        trial.violation = "the read succeeded without page " + page;
        break;
      }
    }
    return trial;
  }

  Result<ReadOutcome> run_read(int which, const Emit& emit) {
    std::string mediawiki_url = mediawiki_wiki.base_url() + "/w";
    std::string confluence_url = confluence_site.base_url() + "/wiki";
    switch (which) {
      case MEDIAWIKI_FULL:
        return read_mediawiki(mediawiki_wiki, MediaWikiSettings{.url = mediawiki_url}, std::nullopt,
                              emit);
      case MEDIAWIKI_INCREMENTAL:
        return read_mediawiki(mediawiki_wiki, MediaWikiSettings{.url = mediawiki_url},
                              MEDIAWIKI_CURSOR, emit);
      case CONFLUENCE_FULL:
        return read_confluence(confluence_site, ConfluenceSettings{confluence_url, "DOC"},
                               std::nullopt, emit);
      default:
        return read_confluence(confluence_site, ConfluenceSettings{confluence_url, "DOC"},
                               CONFLUENCE_CURSOR, emit);
    }
  }
};

MutatedWikis::MutatedWikis() : state_(std::make_unique<State>()) {}
MutatedWikis::~MutatedWikis() = default;

std::optional<std::string> MutatedWikis::check_unchanged() {
  for (int which = 0; which < READS; ++which) {
    Trial trial = state_->read(which, -1, nullptr);
    if (trial.read_failed) return std::string(read_name(which)) + " failed without any change";
    if (trial.violation) return trial.mutation + ": " + *trial.violation;
  }
  return std::nullopt;
}

Trial MutatedWikis::run(Choices& choices) {
  if (state_->answers_of_read[0] == 0) {
    if (std::optional<std::string> broken = check_unchanged()) {
      return Trial{"no change", broken, true};
    }
  }
  int which = static_cast<int>(choices.below(READS));
  long answer = static_cast<long>(choices.below(state_->answers_of_read[which]));
  auto family = static_cast<Family>(choices.below(FAMILIES));
  // A MediaWiki answer has no next link to change: its shape instead.
  if (family == CONFLUENCE_LINK_VALUE && which < CONFLUENCE_FULL) family = SHAPE;
  ClockChange clock = family == TIME_IN_FUTURE ? choose_clock_change(choices) : ClockChange::kept;
  // The count of answers stays that of the read without changes.
  long unchanged = state_->answers_of_read[which];
  Trial trial = state_->read(which, answer, &choices, family, clock);
  state_->answers_of_read[which] = unchanged;
  return trial;
}

}  // namespace vornik::test
