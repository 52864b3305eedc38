/*
 * Declares, as nested constant tables, which members an api.php answer must hold and of what JSON
 * kind. A table gives the wording used in error messages, the kinds accepted, the named members,
 * the shape of the entries of a list or map, and the flag that excuses missing members. Outer
 * shapes keep the addresses of inner ones, so the inner ones are defined first and all live as
 * long as the program. Only the answer shapes at the end are visible to other code.
 */
#include "src/mediawiki/mediawiki_shapes.h"

namespace vornik {
namespace {

constexpr Presence OPTIONAL = Presence::optional;
// The member may be absent only when the shape's flag member is true. A flag that is absent or
// false excuses nothing: a page with `"missing": false` still needs its `ns`.
constexpr Presence UNLESS_FLAG = Presence::required_unless_flag;

// Every member of `continue` is sent back as it is: all are strings.
const Shape CONTINUATION{"an object of strings", JSON_OBJECT, {}, &STRING_SHAPE};

constexpr const Shape* WHOLE = &WHOLE_NUMBER_SHAPE;

// Here `revid` may be absent, while TIMED_REVISION below, used to look up the time of one
// revision, requires it.
const Shape REVISION{
    "a revision object", JSON_OBJECT, {{"revid", WHOLE, OPTIONAL}, {"timestamp", &STRING_SHAPE}}};
const Shape REVISIONS{"a list of revisions", JSON_LIST, {}, &REVISION};

// The first-change request asks for times alone, so a row needs nothing else; CHANGE below is the
// stricter shape for rows that must name a page.
const Shape TIMED_CHANGE{"a change object", JSON_OBJECT, {{"timestamp", &STRING_SHAPE}}};
const Shape TIMED_CHANGES{"a list of changes", JSON_LIST, {}, &TIMED_CHANGE};
const Shape FIRST_CHANGE_QUERY{"an object", JSON_OBJECT, {{"recentchanges", &TIMED_CHANGES}}};

// Without `ns` an entry is taken as the wiki listed it, without `title` it
// is named by its id. A page id or a namespace is a whole number however
// it is written (a re-encoder writes 0 as 0.0).
const Shape LISTED_PAGE{"a page object",
                        JSON_OBJECT,
                        {{"pageid", WHOLE},
                         {"ns", WHOLE, OPTIONAL},
                         {"title", &STRING_SHAPE, OPTIONAL},
                         {"revisions", &REVISIONS, OPTIONAL},
                         {"touched", &STRING_SHAPE, OPTIONAL},
                         {"fullurl", &STRING_SHAPE, OPTIONAL}}};
// Pages may come as a list or as an object keyed by id. An error path follows the form received:
// `query.pages.0` for a list, `query.pages.1` for the key "1".
const Shape LISTED_PAGES{"a list or an object of pages", JSON_LIST | JSON_OBJECT, {}, &LISTED_PAGE};
const Shape LISTING_QUERY{"an object", JSON_OBJECT, {{"pages", &LISTED_PAGES}}};

// {"pageid":2,"missing":true} passes as a deleted page. A page that exists must give `ns` and
// `title`, which a listed page may leave out.
const Shape INFO_PAGE{"a page object",
                      JSON_OBJECT,
                      {{"pageid", WHOLE},
                       {"missing", &BOOLEAN_SHAPE, OPTIONAL},
                       {"ns", WHOLE, UNLESS_FLAG},
                       {"title", &STRING_SHAPE, UNLESS_FLAG},
                       {"revisions", &REVISIONS, OPTIONAL},
                       {"fullurl", &STRING_SHAPE, OPTIONAL}},
                      nullptr,
                      "missing"};
const Shape INFO_PAGES{"a list or an object of pages", JSON_LIST | JSON_OBJECT, {}, &INFO_PAGE};
const Shape INFO_QUERY{"an object", JSON_OBJECT, {{"pages", &INFO_PAGES}}};

// Both members are required, so that a time can be matched to the revision asked for.
const Shape TIMED_REVISION{
    "a revision object", JSON_OBJECT, {{"revid", WHOLE}, {"timestamp", &STRING_SHAPE}}};
const Shape TIMED_REVISIONS{"a list of revisions", JSON_LIST, {}, &TIMED_REVISION};
const Shape REVISION_PAGE{
    "a page object", JSON_OBJECT, {{"pageid", WHOLE}, {"revisions", &TIMED_REVISIONS}}};
const Shape REVISION_PAGES{
    "a list or an object of pages", JSON_LIST | JSON_OBJECT, {}, &REVISION_PAGE};
// A revision deleted meanwhile is listed in `badrevids` alone.
const Shape REVISION_QUERY{"an object", JSON_OBJECT, {{"pages", &REVISION_PAGES, OPTIONAL}}};

// A hidden row needs only its time. `logtype` and `logid` are optional because an ordinary edit
// row has neither.
const Shape CHANGE{"a change object",
                   JSON_OBJECT,
                   {{"timestamp", &STRING_SHAPE},
                    {"actionhidden", &BOOLEAN_SHAPE, OPTIONAL},
                    {"ns", WHOLE, UNLESS_FLAG},
                    {"pageid", WHOLE, UNLESS_FLAG},
                    {"logtype", &STRING_SHAPE, OPTIONAL},
                    {"logid", WHOLE, OPTIONAL}},
                   nullptr,
                   "actionhidden"};
const Shape CHANGES{"a list of changes", JSON_LIST, {}, &CHANGE};
const Shape CHANGES_QUERY{"an object", JSON_OBJECT, {{"recentchanges", &CHANGES}}};

// A move can carry a page into or out of a namespace, so a visible move must say where it went.
const Shape MOVE_PARAMETERS{"an object", JSON_OBJECT, {{"target_ns", WHOLE}}};
// `logid` is required even of a hidden row, unlike `ns`, `pageid`, `logpage` and `params`. Only
// the kind of number is checked, so a `pageid` of 0 passes.
const Shape MOVE{"a log object",
                 JSON_OBJECT,
                 {{"timestamp", &STRING_SHAPE},
                  {"logid", WHOLE},
                  {"actionhidden", &BOOLEAN_SHAPE, OPTIONAL},
                  {"ns", WHOLE, UNLESS_FLAG},
                  {"pageid", WHOLE, UNLESS_FLAG},
                  {"logpage", WHOLE, UNLESS_FLAG},
                  {"params", &MOVE_PARAMETERS, UNLESS_FLAG}},
                 nullptr,
                 "actionhidden"};
const Shape MOVES{"a list of log entries", JSON_LIST, {}, &MOVE};
const Shape MOVE_LOG_QUERY{"an object", JSON_OBJECT, {{"logevents", &MOVES}}};

// An answer without `pageid` is accepted; when one is given, the reader compares it with the page
// it asked for.
const Shape PARSED{
    "an object",
    JSON_OBJECT,
    {{"text", &STRING_SHAPE}, {"pageid", WHOLE, OPTIONAL}, {"revid", WHOLE, OPTIONAL}}};

}  // namespace

// The clock is optional, so a wiki that sends no `curtimestamp` can still be read.
const Shape FIRST_CHANGE_ANSWER{
    "an object",
    JSON_OBJECT,
    {{"curtimestamp", &STRING_SHAPE, OPTIONAL}, {"query", &FIRST_CHANGE_QUERY}}};

// An empty namespace answers {"batchcomplete":true} alone.
const Shape LISTING_ANSWER{"an object",
                           JSON_OBJECT,
                           {{"batchcomplete", &BOOLEAN_SHAPE, OPTIONAL},
                            {"continue", &CONTINUATION, UNLESS_FLAG},
                            {"query", &LISTING_QUERY, UNLESS_FLAG}},
                           nullptr,
                           "batchcomplete"};

// Cut by the wiki's result-size limit, page information goes on in
// `continue` as a listing does.
const Shape PAGE_INFO_ANSWER{"an object",
                             JSON_OBJECT,
                             {{"batchcomplete", &BOOLEAN_SHAPE, OPTIONAL},
                              {"continue", &CONTINUATION, OPTIONAL},
                              {"query", &INFO_QUERY}}};

const Shape REVISION_TIME_ANSWER{"an object", JSON_OBJECT, {{"query", &REVISION_QUERY}}};

// The last batch simply has no `continue`, and no `batchcomplete` is demanded in its place, as the
// listing's shape does.
const Shape CHANGES_ANSWER{
    "an object", JSON_OBJECT, {{"continue", &CONTINUATION, OPTIONAL}, {"query", &CHANGES_QUERY}}};

const Shape MOVE_LOG_ANSWER{
    "an object", JSON_OBJECT, {{"continue", &CONTINUATION, OPTIONAL}, {"query", &MOVE_LOG_QUERY}}};

const Shape PARSE_ANSWER{"an object", JSON_OBJECT, {{"parse", &PARSED}}};

}  // namespace vornik
