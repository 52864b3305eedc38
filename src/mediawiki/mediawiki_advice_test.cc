/*
 * Pins the exact texts that MediaWiki's advice gives a failed request, and the rule that turns an
 * api.php address into a `url`. The failures are built by hand, so no request is made.
 */
#include "src/mediawiki/mediawiki_advice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

const std::string API = "https://wiki.example/wiki/api.php";

TEST(MediaWikiAdviceTest, TheUrlIsTheFolderOfApiPhp) {
  // In the last two cases api.php stands only after the "?". The final one even ends in
  // "/api.php", so it gives nothing only because the query is cut before the ending is compared.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://wiki.example/w/api.php?action=query", "https://wiki.example/w"},
      {"https://wiki.example/api.php", "https://wiki.example"},
      {"https://wiki.example/w/index.php?title=api.php", std::nullopt},
      {"https://wiki.example/login?next=/w/api.php", std::nullopt},
  };
  for (const auto& [address, url] : cases) EXPECT_EQ(mediawiki_url_for(address), url) << address;
}

TEST(MediaWikiAdviceTest, SaysWhatToDoWhereTheAnswerAloneMisleads) {
  // The UTF-8 bytes of an em dash between spaces.
  const std::string dash = " \xE2\x80\x94 ";
  const std::string not_found_remedy =
      "is `url` the folder that holds api.php (the address before /api.php, such as "
      "https://wiki.example/w)?";
  RequestFailure not_found{RequestFailureKind::error_status, API};
  not_found.status = 404;
  not_found.excerpt = "Not Found The page was not found.";
  EXPECT_EQ(request_failure_text(not_found, MEDIAWIKI_ADVICE).text,
            API + ": 404" + dash + not_found_remedy + dash +
                "the answer begins: Not Found The page was not found.");
  // With no excerpt, the closing clause goes together with its dash.
  not_found.excerpt.clear();
  EXPECT_EQ(request_failure_text(not_found, MEDIAWIKI_ADVICE).text,
            API + ": 404" + dash + not_found_remedy);

  RequestFailure refused{RequestFailureKind::error_status, API};
  refused.status = 401;
  refused.excerpt = "Unauthorized";
  refused.redirected_to = "https://wiki.example/w/api.php?q=1";
  EXPECT_EQ(request_failure_text(refused, MEDIAWIKI_ADVICE).text,
            API + ": 401 Unauthorized" + dash +
                "the request was redirected to https://wiki.example/w, and vornik sends no "
                "credential after a redirect: write `url = \"https://wiki.example/w\"`");

  // The status is 200 here: the redirect itself is the failure, so the expected text names no
  // status.
  RequestFailure left_behind{RequestFailureKind::credentialed_redirect, API};
  left_behind.status = 200;
  left_behind.credential_sent = true;
  left_behind.redirected_to = "https://wiki.example/w/api.php?q=1";
  EXPECT_EQ(request_failure_text(left_behind, MEDIAWIKI_ADVICE).text,
            API +
                ": the request was redirected to https://wiki.example/w, where it went without "
                "the credential of `token`; a run with a credential reads no answer given "
                "without it: write `url = \"https://wiki.example/w\"`");
}

}  // namespace
}  // namespace vornik
