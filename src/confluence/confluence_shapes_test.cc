#include "src/confluence/confluence_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json_reader.h"

namespace vornik {
namespace {

// The answers Atlassian documents for Cloud and Data Center, and their
// forms reported from real sites, match the declarations.
TEST(ConfluenceShapes, DocumentedAnswersMatch) {
  const std::vector<std::string> answers = {
      // Cloud: a listing with a next link, every expansion asked for.
      R"({"results":[{"id":"393219","type":"page","status":"current","title":"Release notes",
          "body":{"view":{"value":"<p>x</p>","representation":"view"}},
          "version":{"number":7,"when":"2024-01-15T10:30:00.000Z"},
          "history":{"lastUpdated":{"when":"2024-01-15T10:30:00.000Z"}},
          "_links":{"webui":"/spaces/KEY/pages/393219/Release+notes","self":"https://x"}}],
          "start":0,"limit":50,"size":1,
          "_links":{"base":"https://example.atlassian.net/wiki","context":"/wiki",
          "self":"https://example.atlassian.net/wiki/rest/api/content?spaceKey=KEY",
          "next":"/rest/api/content?next=true&limit=50&start=50"}})",
      // Data Center: an offset time, no history, the last answer (no next).
      R"({"results":[{"id":"98305","type":"page","title":"Home",
          "body":{"view":{"value":"","representation":"view"}},
          "version":{"when":"2023-11-24T15:35:23.916+09:00"},
          "_links":{"webui":"/display/KEY/Home"}}],
          "start":50,"limit":50,"size":1,
          "_links":{"base":"http://localhost:8080/confluence","context":"/confluence"}})",
      // An empty space.
      R"({"results":[],"start":0,"limit":50,"size":0,"_links":{"base":"https://x","context":""}})",
  };
  for (const std::string& text : answers) {
    SCOPED_TRACE(text);
    Result<JsonValue> answer = parse_json(text);
    ASSERT_TRUE(answer) << answer.error();
    for (const Shape* shape : {&CONTENT_LISTING_ANSWER, &CONTENT_SEARCH_ANSWER}) {
      Status checked = check_shape(*answer, *shape, "https://x/rest/api/content");
      EXPECT_TRUE(checked) << checked.error();
    }
  }
}

}  // namespace
}  // namespace vornik
