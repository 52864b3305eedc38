/*
 * Checks the settings peculiar to a MediaWiki corpus and stores them in MediaWikiSettings. Each
 * read takes the text from the SettingReader, leaves the default when the key is absent, and turns
 * a bad value into a Failure that quotes it. The options are read in order, so a bad `rerenders`
 * is reported before `maxlag` is looked at.
 */
#include "src/mediawiki/mediawiki_settings.h"

#include <string_view>
#include <utility>

#include "base/text/ascii.h"
#include "base/text/printable.h"

namespace vornik {
namespace {

bool is_namespace_number(std::string_view space) {
  // "0" passes and "04" does not, so a namespace has one spelling.
  if (space.empty() || (space.size() > 1 && space.front() == '0')) return false;
  // At most nine digits, up to 999999999, which fits a 32-bit integer.
  return space.size() <= 9 && all_decimal_digits(space);
}

std::optional<int> maxlag_seconds(std::string_view text) {
  const SettingBounds bounds = *MEDIAWIKI_MAXLAG.bounds;
  // The upper bound, 60, has two digits; "005" is refused by its length, though its value is in
  // range.
  if (text.size() > 2) return std::nullopt;
  std::optional<std::uint64_t> value =
      decimal_number(text, static_cast<std::uint64_t>(bounds.most));
  if (!value || *value < static_cast<std::uint64_t>(bounds.least)) return std::nullopt;
  return static_cast<int>(*value);
}

Status read_maxlag(SettingReader& reader, MediaWikiSettings& settings) {
  TRY_ASSIGN(std::optional<std::string_view> maxlag, reader.text(MEDIAWIKI_MAXLAG));
  if (!maxlag) return {};
  settings.maxlag = maxlag_seconds(*maxlag);
  if (!settings.maxlag) {
    const SettingBounds bounds = *MEDIAWIKI_MAXLAG.bounds;
    return Failure{"`maxlag` is " + quote_for_print(*maxlag) +
                   ", and is a number of seconds from \"" + number_text(bounds.least) + "\" to \"" +
                   number_text(bounds.most) +
                   "\", such as \"5\" for a wiki on replicated databases"};
  }
  return {};
}

}  // namespace

Status read_mediawiki_space(SettingReader& reader, MediaWikiSettings& settings) {
  TRY_ASSIGN(std::optional<std::string_view> space, reader.text(MEDIAWIKI_SPACE));
  if (!space) return {};
  if (!is_namespace_number(*space)) {
    return Failure{"`space` is " + quote_for_print(*space) +
                   ", and is a MediaWiki namespace number, such as \"0\" "
                   "for articles or \"4\" for project pages"};
  }
  settings.name_space = std::string(*space);
  return {};
}

Status read_mediawiki_options(SettingReader& reader, MediaWikiSettings& settings) {
  // A switch written as a boolean: the fix keeps its meaning.
  const bool off = reader.written_false(MEDIAWIKI_RERENDERS);
  TRY_ASSIGN(std::optional<std::string_view> rerenders,
             reader.text(MEDIAWIKI_RERENDERS, off ? "\"ignore\"" : "\"read\""));
  // An absent setting compares unequal to "ignore" and, like "read", leaves the default in place.
  // The comparison is exact, so "Ignore" fails.
  if (rerenders == "ignore") {
    settings.rerenders = Rerenders::ignore;
  } else if (rerenders && *rerenders != "read") {
    return Failure{"`rerenders` is " + quote_for_print(*rerenders) + ", and is `read` or `ignore`"};
  }
  return read_maxlag(reader, settings);
}

}  // namespace vornik
