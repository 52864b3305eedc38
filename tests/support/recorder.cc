/*
 * Turns the items a reader hands over into plain strings kept in one vector: the function from
 * emit() appends or refuses each item, and of_kind() picks strings back out by their first word.
 */
#include "tests/support/recorder.h"

#include <variant>

namespace vornik::test {

std::string describe(const ReadItem& item) {
  auto field = [](const std::optional<std::string>& text) {
    return text ? *text : std::string("-");
  };
  if (const auto* page = std::get_if<PageItem>(&item)) {
    return "page " + page->address + "|" + field(page->title) + "|" + field(page->timestamp) + "|" +
           field(page->url) + "|" + page->body;
  }
  if (const auto* gone = std::get_if<DeleteItem>(&item)) {
    return "delete " + gone->address;
  }
  return "mark " + std::get<MarkItem>(item).cursor;
}

Emit Recorder::emit() {
  return [this](ReadItem item) -> Status {
    // A refusal leaves the count unchanged, so with fail_at 2 the third item fails, and so does
    // each later one until items or fail_at changes.
    if (fail_at && items.size() == *fail_at) {
      return Failure{"Broken pipe (os error 32)"};
    }
    items.push_back(describe(item));
    return {};
  };
}

std::vector<std::string> Recorder::of_kind(std::string_view kind) const {
  std::vector<std::string> found;
  for (const std::string& item : items) {
    if (item.size() > kind.size() && item.starts_with(kind) && item[kind.size()] == ' ') {
      found.push_back(item.substr(kind.size() + 1));
    }
  }
  return found;
}

}  // namespace vornik::test
