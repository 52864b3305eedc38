/*
 * Rewrites a wiki answer so that one of its times lies in the future or its clock is changed, and
 * works out how late a time in the resulting mark may be. A time is pushed in two walks over the
 * parsed answer: the first counts the times, `choices` picks one, and the second rebuilds the
 * answer with that one replaced. For the check, the clock an answer told goes through
 * `mark_bound`, and the bound it gives is what `mark_past_bound` compares each time of a mark
 * with.
 */
#include "tests/shapes/time_mutation.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/json/json_path.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "src/date/timestamp.h"

namespace vornik::test {
namespace {

// The futures a time is pushed to (its first 19 characters; the rest of the
// wiki's form, ".000Z" or "+09:00", stays): far off, beyond any clock's
// trust, and half an hour past the test machine's clock, which a wiki clock
// may be within its trust.
constexpr std::array<std::string_view, 4> FUTURES = {"2099-01-01T00:00:00", "9999-12-31T23:59:59",
                                                     "2026-12-16T13:00:00", "2026-12-15T12:30:00"};

// A clock more than a day past the test machine's (2026-12-15T12:00:00Z).
constexpr std::string_view UNTRUSTED_CLOCK = "2026-12-17T12:00:00Z";
// The same instant as `UNTRUSTED_CLOCK`, in the form of an HTTP date: 48 hours past the machine's
// clock, twice the trust.
constexpr std::string_view UNTRUSTED_DATE = "Thu, 17 Dec 2026 12:00:00 GMT";

// The limit itself is still trusted: with the machine at 2026-12-15T12:00:00Z a clock may say up
// to 12:00:00 on the 16th, so the future 13:00:00 of that day lies beyond it.
constexpr std::int64_t TRUST_SECONDS = 24 * 3600;

// The length is tested first, since the indexing here and the cut at 19 in `rebuilt` rely on it.
bool is_time_text(const std::string& text) {
  return text.size() >= 20 && text[4] == '-' && text[10] == 'T' && normalize_timestamp(text);
}

// Rebuilds a value with the time numbered `target` (in the order visited)
// pushed into the future; with no target, only counts the times.
class TimePusher {
 public:
  TimePusher(std::size_t target, std::string_view future) : target_(target), future_(future) {}

  // Members and entries are visited in their own order, so two walks over one answer number its
  // times alike; the count of the first walk is a valid range for the target of the second.
  JsonValue rebuilt(const JsonValue& value, const std::string& path) {
    if (const JsonArray* list = value.if_array()) {
      JsonArray out;
      for (std::size_t i = 0; i < list->size(); ++i) {
        out.push_back(rebuilt((*list)[i], joined(path, std::to_string(i))));
      }
      return JsonValue(std::move(out));
    }
    if (const JsonObject* object = value.if_object()) {
      JsonObject out;
      for (const JsonMember& m : *object) {
        // Only the clock at the top is passed over, and it is not counted either. It is changed by
        // `with_clock_changed` alone, so that the two mutations stay independent.
        if (path.empty() && m.name == "curtimestamp") {
          out.push_back(m);
        } else {
          out.push_back({m.name, rebuilt(m.value, joined(path, m.name))});
        }
      }
      return JsonValue(std::move(out));
    }
    const std::string* text = value.if_string();
    if (text == nullptr || !is_time_text(*text)) return value;
    // Counts every time, whether or not it is the target: target 2 is the third time met.
    if (seen_++ != target_) return value;
    // "2026-12-01T08:00:00+09:00" with the first future becomes "2099-01-01T00:00:00+09:00".
    std::string pushed = std::string(future_) + text->substr(19);
    described_ = "`" + path + "` pushed from " + *text + " to " + pushed;
    return JsonValue(std::move(pushed));
  }

  std::size_t times() const { return seen_; }
  const std::string& described() const { return described_; }

 private:
  static std::string joined(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "." + name;
  }

  std::size_t target_;
  // A view, so the text it is given must outlive the pusher; the entries of `FUTURES` are literals
  // and do.
  std::string_view future_;
  std::size_t seen_ = 0;
  std::string described_;
};

}  // namespace

// `count` has to stay the last enumerator: its value, 3, is the number of real changes, and
// `below` gives 0 to 2.
ClockChange choose_clock_change(Choices& choices) {
  return static_cast<ClockChange>(choices.below(static_cast<std::size_t>(ClockChange::count)));
}

const char* describe_clock_change(ClockChange change) {
  switch (change) {
    case ClockChange::kept: return "the first answer's clock kept";
    case ClockChange::removed: return "the first answer's clock removed";
    default: return "the first answer's clock two days ahead";
  }
}

std::string with_clock_changed(const std::string& text, ClockChange change) {
  if (change == ClockChange::kept) return text;
  Result<JsonValue> answer = parse_json(text);
  if (!answer || answer->if_object() == nullptr) return text;
  JsonObject out;
  for (const JsonMember& m : *answer->if_object()) {
    // For `removed` neither branch copies the clock, which is how it drops out.
    if (m.name != "curtimestamp") {
      out.push_back(m);
    } else if (change == ClockChange::untrusted) {
      out.push_back({m.name, JsonValue(std::string(UNTRUSTED_CLOCK))});
    }
  }
  return to_json_text(JsonValue(std::move(out)));
}

std::optional<std::string> date_changed(const std::string& date, ClockChange change) {
  if (change == ClockChange::removed) return std::nullopt;
  if (change == ClockChange::untrusted) return std::string(UNTRUSTED_DATE);
  return date;
}

std::string with_time_in_future(const std::string& text, Choices& choices, std::string& described) {
  Result<JsonValue> answer = parse_json(text);
  if (!answer) return text;
  // The largest index is one no answer reaches, so this walk changes nothing.
  TimePusher counter(static_cast<std::size_t>(-1), "");
  counter.rebuilt(*answer, "");
  if (counter.times() == 0) return text;
  // Drawn in a statement before the future is, so that a seed replays the same pair.
  std::size_t target = choices.below(counter.times());
  TimePusher pusher(target, FUTURES[choices.below(FUTURES.size())]);
  JsonValue changed = pusher.rebuilt(*answer, "");
  described = pusher.described();
  return to_json_text(changed);
}

std::optional<std::string> clock_told(const std::string& text,
                                      const std::optional<std::string>& date_header) {
  if (date_header) return date_header;
  Result<JsonValue> answer = parse_json(text);
  if (!answer) return std::nullopt;
  return text_at(*answer, "curtimestamp");
}

// A clock that is absent, unreadable or too far off gives the machine's time. With the machine at
// 12:00:00, a told 12:30:00 is 1800 seconds off and becomes the bound; one two days ahead is
// 172800 off, above 86400, and does not. A clock behind by up to a day counts too, and lowers the
// bound.
std::string mark_bound(const std::optional<std::string>& told, std::string_view machine_time) {
  std::optional<std::int64_t> machine = seconds_since_epoch(machine_time);
  if (!machine) std::abort();
  if (told) {
    std::optional<std::string> clock = normalize_timestamp(*told);
    std::optional<std::int64_t> at = clock ? seconds_since_epoch(*clock) : std::nullopt;
    if (at && std::llabs(*at - *machine) <= TRUST_SECONDS) return *clock;
  }
  return std::string(machine_time);
}

std::optional<std::string> mark_past_bound(std::string_view mark, std::string_view bound) {
  std::size_t bar = mark.find('|');
  // Without a bar `find` gives `npos`, and this part is the whole mark.
  std::vector<std::string_view> parts = {mark.substr(0, bar)};
  if (bar != std::string_view::npos) parts.push_back(mark.substr(bar + 1));
  for (std::string_view part : parts) {
    if (!has_canonical_form(part)) {
      return "the mark \"" + std::string(mark) + "\" holds a time not of the canonical form";
    }
    // A comparison of text, which orders times only when both have the canonical form; hence the
    // check before it.
    if (part > bound) {
      return "the mark \"" + std::string(mark) + "\" passes the bound " + std::string(bound);
    }
  }
  return std::nullopt;
}

}  // namespace vornik::test
