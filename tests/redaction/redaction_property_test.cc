// The property of redaction, tried at random: a fake wiki echoes the
// credential of the run in every place an answer can carry text (a
// MediaWiki error's `info`, the note of a wait, an error page of HTML, of
// text or of JSON with the credential at every offset around the
// excerpt's cut, a redirect's `Location`, a Confluence next link, a key of
// JSON), written in a random form (tests/redaction/written_forms.h). No
// text the run prints, decoded in any way a reader may decode it, shows
// four consecutive characters of the credential. A window of four counts
// only where the echo put it: the same case run with another credential of
// the same length and kind must not show it too (then it is the program's
// own words, or the fake's).
//
// In process, without pacing; each trial has a seed of its own, replayed
// alone with VORNIK_REDACTION_SEED=<seed>.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/json/json_value.h"
#include "base/json/json_writer.h"
#include "base/text/redaction.h"
#include "src/confluence/confluence_reader.h"
#include "src/http/credentials.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "tests/fakes/mediawiki_answers.h"
#include "tests/redaction/written_forms.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

namespace vornik::test {
namespace {

constexpr int TRIALS = 2500;

enum class Place {
  error_info,
  wait_note,
  html_page,
  text_page,
  json_error,
  location,
  next_link,
  json_key,
  PLACES,
};

const char* place_name(Place place) {
  switch (place) {
    case Place::error_info: return "a MediaWiki error's info";
    case Place::wait_note: return "the note of a wait";
    case Place::html_page: return "an HTML error page";
    case Place::text_page: return "a text error page";
    case Place::json_error: return "a JSON error answer";
    case Place::location: return "a redirect's Location";
    case Place::next_link: return "a Confluence next link";
    case Place::json_key: return "a JSON key";
    default: return "?";
  }
}

enum class TokenKind { printable, base64_alphabet, basic, KINDS };

// One trial's decisions, all but the credential itself.
struct Case {
  Place place = Place::error_info;
  TokenKind token_kind = TokenKind::printable;
  std::size_t token_length = 12;
  std::size_t colon_at = 0;  // basic: where its ":" stands
  // The credential echoed, or the Authorization header that carried it.
  bool echo_header = false;
  Writing inner = Writing::plain;
  Writing outer = Writing::plain;  // applied to what `inner` wrote
  std::size_t filler = 0;          // characters before the echo
  std::size_t variant = 0;         // the place's own choice (status, link)
  std::uint64_t writing_seed = 0;

  std::string described() const {
    return std::string(place_name(place)) + ", written as " + writing_name(inner) + " then " +
           writing_name(outer) + (echo_header ? ", the header echoed" : ", the token echoed") +
           ", " + std::to_string(filler) + " characters before it, variant " +
           std::to_string(variant);
  }
};

std::size_t below(std::mt19937_64& random, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

Case random_case(std::mt19937_64& random) {
  Case c;
  c.place = static_cast<Place>(below(random, static_cast<std::size_t>(Place::PLACES)));
  c.token_kind = static_cast<TokenKind>(below(random, static_cast<std::size_t>(TokenKind::KINDS)));
  c.token_length = 12 + below(random, 29);
  c.colon_at = 1 + below(random, c.token_length - 2);
  c.echo_header = below(random, 3) == 0;
  c.inner = static_cast<Writing>(below(random, static_cast<std::size_t>(Writing::WRITINGS)));
  // Base64 is the innermost writing only: no reader decodes the Base64 of
  // an escaped text as the credential.
  static constexpr Writing OUTER[] = {Writing::plain, Writing::plain, Writing::html_references,
                                      Writing::percent, Writing::json_escapes};
  c.outer = OUTER[below(random, 5)];
  // Around the excerpt's cut of 200 characters (and the note's of 300); a
  // key of over 200 characters is not quoted at all, so keys are shorter.
  c.filler = below(random, 4) == 0 ? below(random, 40) : 150 + below(random, 170);
  if (c.place == Place::json_key && below(random, 4) != 0) c.filler = below(random, 120);
  c.variant = below(random, 6);
  c.writing_seed = random();
  return c;
}

// A credential of the case's kind and length.
std::string random_token(const Case& c, std::mt19937_64& random) {
  static const std::string BASE64 =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  std::string token;
  for (std::size_t i = 0; i < c.token_length; ++i) {
    if (c.token_kind == TokenKind::base64_alphabet) {
      token += BASE64[below(random, BASE64.size())];
    } else {
      // Printable ASCII; a space only inside, where a header keeps it.
      bool inside = i > 0 && i + 1 < c.token_length;
      token += static_cast<char>(inside ? 0x20 + below(random, 95) : 0x21 + below(random, 94));
    }
  }
  if (c.token_kind == TokenKind::basic) {
    token[c.colon_at] = ':';
  } else {
    for (char& ch : token) {
      if (ch == ':') ch = '.';  // a colon would send it as Basic
    }
  }
  return token;
}

// Text that is not the credential's, of the length asked; fit for an
// address too.
std::string filler(std::size_t length) {
  std::string text;
  while (text.size() < length) text += "filler." + std::to_string(text.size()) + ".";
  return text.substr(0, length);
}

std::string json_string(const std::string& text) { return to_json_text(JsonValue(text)); }

// The texts a run prints, each as the program prints it (redacted whole and
// escaped, as every text of a run is before it reaches standard error).
struct Printed {
  std::vector<std::string> texts;
  std::string joined() const {
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    return all;
  }
};

class Fake {
 public:
  Fake() : server_([this](const HttpRequest& request) { return answer(request); }) {}

  Printed run(const Case& c, const std::string& token) {
    case_ = &c;
    std::mt19937_64 writing_random(c.writing_seed);
    std::string echoed = c.echo_header ? authorization_for_token(token).value_or(token) : token;
    std::string inner = written(echoed, c.inner, writing_random);
    echo_ = written(inner, c.outer, writing_random);
    answers_ = 0;

    std::vector<std::string> secrets = secret_forms(token);
    Printed printed;
    NoteSink notes = [&](std::string_view note) {
      printed.texts.push_back(redacted_for_print(note, secrets));
    };
    HttpClient client = test_client(
        {.token = token, .retries = 1, .pause = [](std::chrono::seconds) {}, .notes = notes});
    Emit emit = [](ReadItem) { return Status{}; };
    Result<ReadOutcome> outcome = read(client, emit);
    if (!outcome) {
      printed.texts.push_back(redacted_for_print(outcome.error(), secrets));
    } else if (outcome->note) {
      printed.texts.push_back(redacted_for_print(*outcome->note, secrets));
    }
    return printed;
  }

 private:
  bool confluence() const { return case_->place == Place::next_link; }

  Result<ReadOutcome> read(HttpClient& client, const Emit& emit) {
    if (confluence()) {
      return read_confluence(client, ConfluenceSettings{server_.base_url() + "/wiki", "DOC"},
                             std::nullopt, emit);
    }
    return read_mediawiki(client, MediaWikiSettings{.url = server_.base_url() + "/w"}, std::nullopt,
                          emit);
  }

  // The filler and the echo, where the place puts text.
  std::string text() const { return filler(case_->filler) + echo_ + " (end)"; }

  HttpResponse answer(const HttpRequest& request) {
    ++answers_;
    const Case& c = *case_;
    switch (c.place) {
      case Place::error_info:
        return json_response(error_answer("readapidenied", json_inner(text())));
      case Place::wait_note:
        if (answers_ == 1) {
          HttpResponse transient = json_response(error_answer(
              c.variant % 2 == 0 ? "concurrency-limit" : "maxlag", json_inner(text())));
          transient.headers.emplace_back("Retry-After", "1");
          return transient;
        }
        return json_response(error_answer("readapidenied", "refused"));
      case Place::html_page: {
        static constexpr int STATUSES[] = {401, 403, 404, 404, 500, 502};
        return json_response("<!DOCTYPE html>\n<html><head><title>Error</title></head><body><p>" +
                                 text() + "</p></body></html>",
                             STATUSES[c.variant]);
      }
      case Place::text_page: return json_response(text(), c.variant % 2 == 0 ? 403 : 404);
      case Place::json_error:
        return json_response("{\"message\":" + json_string(text()) + "}",
                             c.variant % 2 == 0 ? 401 : 404);
      case Place::location: return redirect(request);
      case Place::next_link: return next_link_answer();
      case Place::json_key: return keyed_answer(request);
      default: return json_response("{}");
    }
  }

  // What goes into a JSON string so that the answer, read, holds `text`.
  static std::string json_inner(const std::string& text) {
    std::string quoted = json_string(text);
    return quoted.substr(1, quoted.size() - 2);
  }

  HttpResponse redirect(const HttpRequest& request) {
    if (request.target.starts_with("/moved")) return json_response("{}");
    HttpResponse moved = json_response("", 302);
    std::string where =
        case_->variant % 2 == 0 ? "/moved/" + text() + "/api.php?q=1" : "/moved/api.php?" + text();
    moved.headers.emplace_back("Location", where);
    return moved;
  }

  HttpResponse next_link_answer() {
    std::string link;
    switch (case_->variant % 3) {
      case 0: link = "https://elsewhere.example/" + text(); break;
      case 1: link = "/rest/other/" + text(); break;
      default: link = "/wiki/rest/api/content?cursor=" + text(); break;  // followed, then again
    }
    return json_response("{\"results\":[],\"_links\":{\"next\":" + json_string(link) + "}}");
  }

  HttpResponse keyed_answer(const HttpRequest& request) {
    if (request.target.find("list=recentchanges") != std::string::npos) {
      return json_response(with_wiki_time(
          changes_answer({change_time("edit", "2026-12-15T03:38:00Z")}), "2026-12-15T11:00:00Z"));
    }
    return json_response("{\"batchcomplete\":true,\"query\":{\"pages\":{" + json_string(text()) +
                         ":5}}}");
  }

  TestServer server_;
  const Case* case_ = nullptr;
  std::string echo_;
  int answers_ = 0;
};

std::uint64_t first_seed() {
  const char* given = std::getenv("VORNIK_REDACTION_SEED");
  return given != nullptr ? std::strtoull(given, nullptr, 10) : 1;
}

TEST(RedactionProperty, NoPrintedTextShowsFourCharactersOfTheCredential) {
  Fake fake;
  std::uint64_t seed = first_seed();
  // Per place: its trials, and those that printed a redaction.
  std::vector<int> trials(static_cast<std::size_t>(Place::PLACES));
  std::vector<int> redacted(trials.size());
  for (int i = 0; i < TRIALS; ++i) {
    std::mt19937_64 random(seed + i);
    Case c = random_case(random);
    std::string token = random_token(c, random);
    std::string other = random_token(c, random);
    Printed printed = fake.run(c, token);
    Printed control = fake.run(c, other);
    std::set<std::string> shown = windows_shown(readings(printed.joined()), token);
    std::set<std::string> own = windows_shown(readings(control.joined()), token);
    std::vector<std::string> leaked;
    for (const std::string& window : shown) {
      if (own.count(window) == 0) leaked.push_back(window);
    }
    ASSERT_TRUE(leaked.empty()) << "VORNIK_REDACTION_SEED=" << seed + i << ": " << c.described()
                                << ": token " << token << " shows \"" << leaked.front()
                                << "\" in:\n"
                                << printed.joined();
    std::size_t place = static_cast<std::size_t>(c.place);
    ++trials[place];
    if (printed.joined().find("[token]") != std::string::npos) ++redacted[place];
  }
  // Every place's echo reaches a printed text, where it stands before the
  // cut: were it lost on the way, the property would hold without saying
  // anything.
  for (std::size_t place = 0; place < trials.size(); ++place) {
    EXPECT_GT(redacted[place], trials[place] / 5) << place_name(static_cast<Place>(place));
  }
}

}  // namespace
}  // namespace vornik::test
