/*
 * Builds a small tree of shapes, parses JSON texts and compares the outcome of check_shape with
 * the exact failure text expected. The shapes refer to one another by address, from the revision
 * at the bottom up to the whole answer, so each is defined before the one that points to it. A
 * case with an empty error must pass.
 */
#include "src/reader/answer_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json_reader.h"

namespace vornik {
namespace {

// A small declaration with every feature: required, optional and flagged
// members, nested objects, lists and objects of entries.
const Shape REVISION{"a revision object", JSON_OBJECT, {{"timestamp", &STRING_SHAPE}}};
const Shape REVISIONS{"a list of revisions", JSON_LIST, {}, &REVISION};
// `missing` is both a declared member, so that its kind is checked when present, and the flag that
// excuses an absent `title`. Members are checked in this order, so an entry lacking `pageid` fails
// on that before its title or revisions are looked at.
const Shape PAGE{"a page object",
                 JSON_OBJECT,
                 {{"pageid", &NUMBER_SHAPE},
                  {"missing", &BOOLEAN_SHAPE, Presence::optional},
                  {"title", &STRING_SHAPE, Presence::required_unless_flag},
                  {"revisions", &REVISIONS, Presence::optional}},
                 nullptr,
                 "missing"};
// Either kind leads to the same entry shape, but the path differs: a list entry is named by its
// index, an object entry by its member name. The 3 in `query.pages.3` below is therefore a name,
// not a position.
const Shape PAGES{"a list or an object of pages", JSON_LIST | JSON_OBJECT, {}, &PAGE};
const Shape QUERY{"an object", JSON_OBJECT, {{"pages", &PAGES}}};
// With {"batchcomplete":"yes"} the flag is not true, so `query` would be required as well; the
// kind of `batchcomplete` is reported because it is declared first.
const Shape ANSWER{"an object",
                   JSON_OBJECT,
                   {{"batchcomplete", &BOOLEAN_SHAPE, Presence::optional},
                    {"query", &QUERY, Presence::required_unless_flag}},
                   nullptr,
                   "batchcomplete"};

TEST(AnswerShape, NamesTheAddressAndTheMemberThatDoesNotMatch) {
  struct Case {
    std::string answer;
    std::string error;  // after "http://w/api.php: "; "" when it passes
  };
  // The last two cases sit on either side of the limit for names: 200 characters are quoted whole,
  // 201 are replaced by a fixed phrase.
  const std::vector<Case> cases = {
      {R"({"batchcomplete":true})", ""},
      // Members nobody declared are never looked at.
      {R"({"query":{"pages":[{"pageid":1,"title":"A","x":null}]},"warnings":5})", ""},
      {R"({"query":{"pages":{"7":{"pageid":7,"missing":true}}}})", ""},
      {R"({"query":{"pages":[{"pageid":1,"title":"A","revisions":[]}]}})", ""},
      {R"([])", "the wiki's answer is a list, where an object stands"},
      {R"({})", "the wiki's answer has neither `query` nor `batchcomplete`"},
      {R"({"batchcomplete":"yes"})",
       "the wiki's `batchcomplete` is a string, where true or false stands"},
      {R"({"query":5})", "the wiki's `query` is a number, where an object stands"},
      {R"({"query":{}})", "the wiki's answer has no `query.pages`"},
      {R"({"query":{"pages":"none"}})",
       "the wiki's `query.pages` is a string, where a list or an object of pages stands"},
      {R"({"query":{"pages":[{"pageid":1,"title":"A"},3]}})",
       "the wiki's `query.pages.1` is a number, where a page object stands"},
      {R"({"query":{"pages":{"3":null}}})",
       "the wiki's `query.pages.3` is null, where a page object stands"},
      {R"({"query":{"pages":[{"title":"A"}]}})", "the wiki's answer has no `query.pages.0.pageid`"},
      // The flag counts only when it is true.
      {R"({"query":{"pages":[{"pageid":1,"missing":false}]}})",
       "the wiki's `query.pages.0` has neither `title` nor `missing`"},
      {R"({"query":{"pages":[{"pageid":1,"title":"A","revisions":[{"timestamp":false}]}]}})",
       "the wiki's `query.pages.0.revisions.0.timestamp` is false, where a string stands"},
      // A name the wiki chose is shown on one line.
      {"{\"query\":{\"pages\":{\"a\\nb\":1}}}",
       "the wiki's `query.pages.a\\nb` is a number, where a page object stands"},
      // Quoted whole or not at all: cut, it could show the start of a
      // credential that redaction no longer finds.
      {"{\"query\":{\"pages\":{\"" + std::string(200, 'n') + "\":1}}}",
       "the wiki's `query.pages." + std::string(200, 'n') +
           "` is a number, where a page object stands"},
      {"{\"query\":{\"pages\":{\"" + std::string(201, 'n') + "\":1}}}",
       "the wiki's `query.pages.(a name of over 200 characters)` is a number, where a page "
       "object stands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Result<JsonValue> answer = parse_json(c.answer);
    // A text that does not parse ends the test here, before the result is dereferenced.
    ASSERT_TRUE(answer) << answer.error();
    Status checked = check_shape(*answer, ANSWER, "http://w/api.php");
    if (c.error.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      // Must stop the test when the check passed, since the next line reads the error.
      ASSERT_FALSE(checked);
      // The whole text is compared, so a change of wording in the check has to be made here too.
      EXPECT_EQ(checked.error(), "http://w/api.php: " + c.error);
    }
  }
}

}  // namespace
}  // namespace vornik
