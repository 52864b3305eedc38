// The cursor of a MediaWiki corpus. It stays opaque to the host; inside it
// holds two of the wiki's times:
//
//   "C|A" (41 bytes, e.g. "2026-12-15T12:21:34Z|2026-12-15T12:23:49Z")
//
// C, the changes time, is the newest change of the namespace the last run
// saw: the change list and the move log are read again from there. A, the
// anchor, is the wiki's own clock taken before that run read anything: a
// page re-rendered since (a template it shows was edited and the wiki's job
// queue has re-rendered it) has its `touched` at or after A, though no change
// of its own is listed.
//
// A full read writes, after each batch of its listing whose pages it has all
// handed, the point where it can be resumed:
//
//   "resume|C|A|NS|gapcontinue:Mars|continue:gapcontinue%7C%7C"
//
// C and A as above, taken when that full read began; NS its namespace; then
// every member of the listing answer's `continue` that starts the next batch,
// as name:value. NS, names and values are percent-encoded (every byte but
// A-Z a-z 0-9 - . _ ~), so that the cursor holds only those, `%`, `|` and `:`:
// nothing a TOML string or a shell needs escaped. Its first word is no time,
// so no reader takes it for one.
//
// A cursor is two-part only when it is exactly that shape, both halves in
// the wiki's form YYYY-MM-DDTHH:MM:SSZ. A plain time of that form (written
// when the wiki told no clock the machine's trusts, or by an earlier
// version) serves as both. Any other text (the wiki's 14-digit form, the
// empty text, anything else) is not one of this wiki's times: compared as
// text with the wiki's, it would read the wrong changes, so such a cursor is
// read as none.
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CURSOR_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CURSOR_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornik {

struct MediaWikiCursor {
  std::string changes;  // C
  std::string anchor;   // A
};

// The cursor's two times; nothing for a cursor of neither form. Pure.
std::optional<MediaWikiCursor> read_cursor(std::string_view cursor);

// "C|A".
std::string two_part_cursor(std::string_view changes, std::string_view anchor);

// Where a full read can be resumed.
struct ResumePoint {
  MediaWikiCursor began;  // C and A of the full read
  std::string name_space;
  std::vector<std::pair<std::string, std::string>> members;  // the listing's `continue`
};

// Whether `members` (a listing answer's `continue`) start a batch of the
// listing: they hold `gapcontinue`, and no member but it and `continue` (an
// answer cut by the result-size limit goes on inside its batch with
// `incontinue` or `rvcontinue`). Only such a point can be resumed. Pure.
bool starts_a_batch(const std::vector<std::pair<std::string, std::string>>& members);

// The resume cursor of `point` (the form above). Pure.
std::string resume_cursor(const ResumePoint& point);

// The resume point a cursor of that form holds: C and A of the wiki's form,
// a namespace and at least one member, each well percent-encoded and not
// empty (a value may be); nothing for any other cursor. Pure.
std::optional<ResumePoint> read_resume_cursor(std::string_view cursor);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_CURSOR_H_
