/*
 * Pins the wording of request_failure_text by comparing whole strings, so a changed word, blank or
 * order of clauses fails here. Small builders make a RequestFailure for one address and set the
 * facts a case needs; no request is sent. One test runs a table of failures, each with the advice
 * of a made-up wiki kind or with none; the other covers the sentence added when a wiki asks for a
 * long wait. The places given to tell_api_places are run-wide state, so they are told before the
 * table is checked.
 */
#include "src/reader/request_failure_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

constexpr std::string_view ADDRESS = "https://wiki.example/x/api";

// A kind whose API is any address ending in "/api", and whose 404 remedy
// quotes the body it was given.
std::optional<std::string> url_before_api(std::string_view address) {
  address = address.substr(0, address.find('?'));
  if (!address.ends_with("/api")) return std::nullopt;
  // The ending was just checked, so the address has at least four characters and the subtraction
  // cannot wrap.
  return std::string(address.substr(0, address.size() - 4));
}

std::optional<FailureText> body_remedy(const RequestFailure& failure) {
  // An empty body plays the kind that has nothing to add, so a 404 built without a body gets no
  // remedy.
  if (failure.body.empty()) return std::nullopt;
  return "check " + failure.body;
}

const WikiAdvice TEST_ADVICE{url_before_api, body_remedy};

RequestFailure failure_of(RequestFailureKind kind) {
  return RequestFailure{kind, std::string(ADDRESS)};
}

// The excerpt is what the text quotes; the body reaches the text only through the kind's 404
// advice. Giving them different words shows which of the two was used.
RequestFailure status_failure(int status, std::string excerpt, std::string body = "") {
  RequestFailure failure = failure_of(RequestFailureKind::error_status);
  failure.status = status;
  failure.excerpt = std::move(excerpt);
  failure.body = std::move(body);
  return failure;
}

// Takes the failure by value and returns it, as with_credential does, so that the builders nest.
// For a 401 or 403, having a redirect target at all is what brings the redirect remedy.
RequestFailure redirected(RequestFailure failure, std::string to) {
  failure.redirected_to = std::move(to);
  return failure;
}

RequestFailure with_credential(RequestFailure failure) {
  failure.credential_sent = true;
  return failure;
}

RequestFailure described(RequestFailureKind kind, std::string description) {
  RequestFailure failure = failure_of(kind);
  failure.description = std::move(description);
  return failure;
}

TEST(RequestFailureTextTest, SaysWhatHappenedAndWhatToDo) {
  struct Case {
    const char* name;
    RequestFailure failure;
    // A reference, so the advice of each row must outlive the table: `none` is declared before it
    // and TEST_ADVICE is a constant of the file.
    const WikiAdvice& advice;
    std::string text;  // after "{ADDRESS}"
  };
  // Both functions are null, which the code under test must check before it calls either.
  const WikiAdvice none{};
  const std::string dash = " \xE2\x80\x94 ";
  // Where every kind's API stands comes from the table of kinds.
  tell_api_places("Kind: the folder of api; Other: the address before /other");
  const std::string page_remedy =
      "check that `kind` is the wiki's kind and `url` the address of its API "
      "(Kind: the folder of api; Other: the address before /other)";
  // This clause and the next end in ": " because describe_redirect puts that between the reason
  // and what to write.
  const std::string left_behind =
      ", where it went without the credential of `token`; a run with a credential reads no "
      "answer given without it: ";
  const std::string no_credential_after_redirect =
      ", and vornik sends no credential after a redirect: ";
  // Some rows differ in one point only. A 404 with a remedy puts it before the excerpt, while a
  // 401 puts it after. A 500 gets no remedy even when redirected to an API address. In the row
  // with a quote and a backslash, the address is shown as it is but gains backslashes inside the
  // `url` to paste; the row with a line break expects it escaped, which keeps the text on one
  // line.
  const std::vector<Case> cases = {
      {"a transfer failure", described(RequestFailureKind::transfer, "connection failed"),
       TEST_ADVICE, ": connection failed"},
      {"a port without TLS",
       described(RequestFailureKind::without_tls,
                 "(OpenSSL/3.0.11: error:0A00010B:SSL routines::wrong version number)"),
       TEST_ADVICE,
       ": the port answered without TLS; if the wiki is served over plain HTTP, write `url` with "
       "http:// (OpenSSL/3.0.11: error:0A00010B:SSL routines::wrong version number)"},
      {"a status", status_failure(500, "oops"), TEST_ADVICE, ": 500 oops"},
      {"a status with nothing to quote", status_failure(503, ""), TEST_ADVICE, ": 503"},
      {"a 404 says what to do first", status_failure(404, "Not Found", "the folder"), TEST_ADVICE,
       ": 404" + dash + "check the folder" + dash + "the answer begins: Not Found"},
      {"a 404 with nothing to quote", status_failure(404, "", "the folder"), TEST_ADVICE,
       ": 404" + dash + "check the folder"},
      {"a 404 the kind has no word for", status_failure(404, "Not Found"), TEST_ADVICE,
       ": 404 Not Found"},
      {"a 404 of a kind without advice", status_failure(404, "Not Found", "x"), none,
       ": 404 Not Found"},
      {"a refusal after a redirect to the API",
       redirected(status_failure(401, "Unauthorized"), "https://wiki.example/w/api?q=1"),
       TEST_ADVICE,
       ": 401 Unauthorized" + dash + "the request was redirected to https://wiki.example/w" +
           no_credential_after_redirect + "write `url = \"https://wiki.example/w\"`"},
      {"a refusal after a redirect elsewhere",
       redirected(status_failure(403, ""), "https://login.example/sso?next=1"), TEST_ADVICE,
       ": 403" + dash + "the request was redirected to https://login.example/sso" +
           no_credential_after_redirect + "write as `url` the address the wiki answers at"},
      {"another status after a redirect", redirected(status_failure(500, "oops"), "https://b/api"),
       TEST_ADVICE, ": 500 oops"},
      {"a credential left behind",
       redirected(with_credential(failure_of(RequestFailureKind::credentialed_redirect)),
                  "https://wiki.example/a\"b\\c/api?q"),
       TEST_ADVICE,
       ": the request was redirected to https://wiki.example/a\"b\\c" + left_behind +
           "write `url = \"https://wiki.example/a\\\"b\\\\c\"`"},
      {"a credential left behind on the way elsewhere",
       redirected(with_credential(failure_of(RequestFailureKind::credentialed_redirect)),
                  "https://login.example/\n?x"),
       none,
       ": the request was redirected to https://login.example/\\n" + left_behind +
           "write as `url` the address the wiki answers at"},
      {"not UTF-8", failure_of(RequestFailureKind::not_utf8), TEST_ADVICE,
       ": io: stream did not contain valid UTF-8"},
      {"not JSON", described(RequestFailureKind::not_json, "expected value at line 1 column 1"),
       TEST_ADVICE, ": expected value at line 1 column 1"},
      {"a web page", failure_of(RequestFailureKind::web_page), TEST_ADVICE,
       " answered with a page rather than JSON: " + page_remedy},
      {"a login page", with_credential(failure_of(RequestFailureKind::web_page)), TEST_ADVICE,
       " answered with a page rather than JSON: " + page_remedy +
           ", or whether the wiki refused the credential of `token` and showed a login page"},
      {"not an object", failure_of(RequestFailureKind::not_object), TEST_ADVICE,
       ": the wiki's answer is not a JSON object"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row by its
    // name.
    EXPECT_EQ(request_failure_text(c.failure, c.advice).text, std::string(ADDRESS) + c.text)
        << c.name;
  }
}

// A wiki that asks to wait longer than vornik waits: what failed, then when
// to run again.
TEST(RequestFailureTextTest, SaysWhenToRunAgain) {
  // 121 s is one second more than the 120 s the text gives as the longest wait. The limit is not
  // compared here: the sentence is added whenever `later` is set.
  AskedWait asked{std::chrono::system_clock::from_time_t(1797541321), std::chrono::seconds(121)};
  const std::string later =
      " \xE2\x80\x94 the wiki asks to be asked again in 121 s, at 2026-12-17T21:02:01Z, later "
      "than vornik waits (120 s): run again after that time";
  RequestFailure busy = status_failure(429, "Slow down");
  busy.later = asked;
  EXPECT_EQ(request_failure_text(busy, TEST_ADVICE).text,
            std::string(ADDRESS) + ": 429 Slow down" + later);
  // The description has a dash of its own and must come through unchanged, with the wait sentence
  // after it; this shows that the sentence does not depend on an error status.
  RequestFailure lagging =
      described(RequestFailureKind::transient_answer, "the wiki answered maxlag \xE2\x80\x94 lag");
  lagging.later = asked;
  EXPECT_EQ(request_failure_text(lagging, TEST_ADVICE).text,
            std::string(ADDRESS) + ": the wiki answered maxlag \xE2\x80\x94 lag" + later);
}

}  // namespace
}  // namespace vornik
