// The time mutations of the shape-mutation test (shape_mutation.h): a time
// an answer carries pushed into the future, with the wiki's clock of the
// read's first answer kept, removed, or pushed more than a day off the
// machine's; and the oracle of every trial's mark: no time of a mark passes
// the bound (the clock the first answer told, when within a day of the
// machine's clock, else the machine's clock).
#ifndef VORNIK_TESTS_SHAPES_TIME_MUTATION_H_
#define VORNIK_TESTS_SHAPES_TIME_MUTATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "tests/shapes/shape_mutation.h"

namespace vornik::test {

// What is done to the clock of a read's first answer.
enum class ClockChange { kept, removed, untrusted, count };

ClockChange choose_clock_change(Choices& choices);
const char* describe_clock_change(ClockChange change);

// A MediaWiki answer's text with its `curtimestamp` changed as `change`
// says; the text as it is when it has none, or is no JSON object.
std::string with_clock_changed(const std::string& text, ClockChange change);

// A Confluence Date header changed as `change` says; nothing: removed.
std::optional<std::string> date_changed(const std::string& date, ClockChange change);

// The answer's text with one of the times it carries (a string of a
// timestamp form, other than the clock) pushed into the future, chosen by
// `choices`, in the form the wiki wrote it; `described` says which and to
// what. The text as it is when it carries no time.
std::string with_time_in_future(const std::string& text, Choices& choices, std::string& described);

// The wiki's clock an answer told: its `curtimestamp` (MediaWiki), or its
// Date header (Confluence).
std::optional<std::string> clock_told(const std::string& text,
                                      const std::optional<std::string>& date_header);

// The bound of a read's mark, from the clock its first answer told and the
// machine's time (canonical).
std::string mark_bound(const std::optional<std::string>& told, std::string_view machine_time);

// What is wrong with `mark` ("C" or "C|A"): a time of it after `bound`, or
// a time not canonical; nothing when it holds.
std::optional<std::string> mark_past_bound(std::string_view mark, std::string_view bound);

}  // namespace vornik::test

#endif  // VORNIK_TESTS_SHAPES_TIME_MUTATION_H_
