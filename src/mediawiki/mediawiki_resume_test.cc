// A full read marks where it can be resumed after each complete batch; a run
// given such a mark reads the rest of the listing, then what changed since
// the full read began.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/fake_api.h"
#include "tests/support/recorder.h"
#include "tests/support/test_client.h"

namespace vornik::test {
namespace {

using Items = std::vector<std::string>;
using Asks = std::vector<ApiAsk>;

const std::string NOW = std::string(TEST_MACHINE_TIME);  // the wiki's clock
const std::string C = "2026-12-15T11:30:00Z";            // its newest change
// The mark's fields are parted by bars: the word resume, the newest change, the wiki's clock, the
// namespace, then one field for each continuation pair as name:value. A bar inside a value is
// written %7C, so "gapcontinue||" becomes "gapcontinue%7C%7C"; left bare, it would split the
// field.
const std::string BEGAN = "resume|" + C + "|" + NOW + "|0|continue:gapcontinue%7C%7C|";
const std::string AT_B = BEGAN + "gapcontinue:B";
const std::string AT_C = BEGAN + "gapcontinue:C";

// The recorder's text for a page: id, title, revision time, address and body. The time is fixed,
// so it fits pages 1 to 3 and not page 5, which changed later.
std::string page(long id) {
  return "page " + std::to_string(id) + "|P" + std::to_string(id) +
         "|2026-12-02T00:00:00Z|http://wiki.test/wiki/" + std::to_string(id) + "|x";
}

// Three listing batches of one page each, and one change since C.
void serve_wiki(FakeApi& api, const std::string& oldest_change) {
  api.on(ask::newest_change(), with_wiki_time(changes_answer({change_time("edit", C)}), NOW));
  // The caller picks how far back the change list reaches. A time before C lets a cursor at C be
  // used; a later one, such as 11:40 against C's 11:30, puts it out of reach.
  api.on(ask::oldest_change(),
         with_wiki_time(changes_answer({change_time("new", oldest_change)}), NOW));
  api.on(ask::listing(),
         pages_answer("[" + page_entry(1, "P1", "2026-12-02T00:00:00Z") + "]", "B"));
  // Each later batch is served under two forms of the request: the one that follows a batch within
  // the same run, and the one rebuilt from a mark, which sends the pairs in the mark's order.
  for (const std::string after : {"B", "C"}) {
    // The batch at B holds page 2 and goes on at C; the batch at C holds page 3 and has no
    // continuation, which ends the listing.
    std::string answer =
        after == "B" ? pages_answer("[" + page_entry(2, "P2", "2026-12-02T00:00:00Z") + "]", "C")
                     : pages_answer("[" + page_entry(3, "P3", "2026-12-02T00:00:00Z") + "]");
    api.on(ask::listing().after(after), answer);
    api.on(ask::listing().continued({{"continue", "gapcontinue||"}, {"gapcontinue", after}}),
           answer);
  }
  // Page 5 is in no listing batch, so a run can come to it through the change list alone.
  for (long id : {1, 2, 3, 5}) api.on(ask::parse(id), parse_answer(id, "x"));
  api.on(ask::changes(C), changes_answer({change("edit", 5, "2026-12-15T11:45:00Z")}));
  api.on(ask::page_info(5), pages_answer("[" + page_entry(5, "P5", "2026-12-15T11:45:00Z") + "]"));
  api.on(ask::move_log(C), move_log_answer({}));
}

TEST(MediaWikiResume, AFullReadMarksWhereItCanBeResumedAfterEachBatch) {
  FakeApi api;
  serve_wiki(api, "2026-12-01T00:00:00Z");
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, std::nullopt, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->complete);
  EXPECT_EQ(outcome->note, std::nullopt);
  // A mark follows the pages it covers, so a run stopped after it has already handed them over.
  // The last batch has nowhere to resume, and the mark after page 3 is the plain one: newest
  // change and clock, from which an incremental read starts.
  EXPECT_EQ(recorder.items, (Items{page(1), "mark " + AT_B, page(2), "mark " + AT_C, page(3),
                                   "mark " + C + "|" + NOW}));
}

TEST(MediaWikiResume, AResumedReadReadsTheRestThenTheChangesSinceItBegan) {
  FakeApi api;
  serve_wiki(api, "2026-12-01T00:00:00Z");
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, AT_B, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  // Page 1 was not read in this run, so its items are not the whole corpus and a page absent from
  // them may still exist.
  EXPECT_FALSE(outcome->complete);
  EXPECT_EQ(outcome->note,
            "this run resumed the full read that began at " + NOW +
                " and then read the changes since " + C +
                "; pages deleted before that read began that the change list no longer shows "
                "stay with the host until a full read ends in one run");
  const std::string page_5 = "page 5|P5|2026-12-15T11:45:00Z|http://wiki.test/wiki/5|x";
  // No mark stands between page 3 and page 5: the listing is done, but the changes since C are not
  // yet read. The final mark moves on from C to 11:45, the time of the change just read.
  EXPECT_EQ(recorder.items,
            (Items{page(2), "mark " + AT_C, page(3), page_5, "mark 2026-12-15T11:45:00Z|" + NOW}));
  // The first listing request carries exactly the pairs held in AT_B. The newest change is not
  // asked for, because C and the clock come from the cursor.
  const ApiAsk from_b =
      ask::listing().continued({{"continue", "gapcontinue||"}, {"gapcontinue", "B"}});
  // The page of the first batch is never asked again; the re-render scan
  // walks the listing as every incremental read does.
  EXPECT_EQ(api.asks(), (Asks{ask::oldest_change().with_wiki_time(), from_b, ask::parse(2),
                              ask::listing().after("C"), ask::parse(3), ask::changes(C),
                              ask::page_info(5), ask::parse(5), ask::move_log(C), ask::listing(),
                              ask::listing().after("B"), ask::listing().after("C")}));
}

// The change list starts at 11:40 and the cursor's read began at 11:30, so changes in those ten
// minutes could be lost. The listing point in AT_C is dropped too: the run starts again at page 1
// and counts as complete.
TEST(MediaWikiResume, AResumeCursorTheChangeListNoLongerReachesReadsInFull) {
  FakeApi api;
  serve_wiki(api, "2026-12-15T11:40:00Z");
  InProcessRequests client = api.in_process();
  Recorder recorder;
  Result<ReadOutcome> outcome =
      read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, AT_C, recorder.emit());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->complete);
  EXPECT_EQ(outcome->note,
            "the wiki's change list goes back only to 2026-12-15T11:40:00Z, and "
            "this corpus was last read at " +
                C + " \xE2\x80\x94 every page was read instead");
  EXPECT_EQ(recorder.items, (Items{page(1), "mark " + AT_B, page(2), "mark " + AT_C, page(3),
                                   "mark " + C + "|" + NOW}));
}

TEST(MediaWikiResume, AResumeCursorOfAnotherCorpusOrListingFails) {
  struct Case {
    const char* name;
    std::string cursor;
    std::string error;
  };
  // The cursors below share these times, so they differ only in namespace and continuation.
  const std::string times = "resume|" + C + "|" + NOW + "|";
  const std::vector<Case> cases = {
      {"another namespace", times + "4|continue:gapcontinue%7C%7C|gapcontinue:B",
       "the run file's `cursor` resumes a full read of namespace \"4\", and `space` is \"0\": "
       "give the cursor to the corpus it came from, or remove `cursor` to read every page"},
      {"another listing's member", times + "0|continue:-%7C%7C|apcontinue:B",
       "the run file's `cursor` resumes the listing with \"continue=-||&apcontinue=B\", which a "
       "listing of pages does not continue with: remove `cursor` to read every page"},
      {"no listing point", times + "0|continue:gapcontinue%7C%7C",
       "the run file's `cursor` resumes the listing with \"continue=gapcontinue||\", which a "
       "listing of pages does not continue with: remove `cursor` to read every page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    // The change list reaches back past C, so the fallback to a full read does not apply and the
    // cursor's own contents decide the result.
    serve_wiki(api, "2026-12-01T00:00:00Z");
    InProcessRequests client = api.in_process();
    Recorder recorder;
    Result<ReadOutcome> outcome =
        read_mediawiki(client, MediaWikiSettings{.url = api.wiki()}, c.cursor, recorder.emit());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.error);
    EXPECT_TRUE(recorder.items.empty());
    // The cursor is refused after the check of the change list's reach and before a listing
    // request, so neither a page nor a mark goes out.
    EXPECT_EQ(api.asks(), Asks{ask::oldest_change().with_wiki_time()});
  }
}

}  // namespace
}  // namespace vornik::test
