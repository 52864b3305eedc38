#include "src/http/remedies.h"

namespace vornik {
namespace {

constexpr std::string_view MEDIA_WIKI_API = "/api.php";
constexpr std::string_view CONFLUENCE_API = "/rest/api/";

std::string_view before_query(std::string_view address) {
  return address.substr(0, address.find('?'));
}

// The text as the content of a TOML basic string, ready to paste between
// the quotes of `url = "…"`.
std::string toml_string_content(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::optional<std::string> wiki_address_of(std::string_view address) {
  std::string_view path = before_query(address);
  if (std::size_t rest = path.find(CONFLUENCE_API); rest != std::string_view::npos) {
    return std::string(path.substr(0, rest));
  }
  if (path.ends_with(MEDIA_WIKI_API)) {
    return std::string(path.substr(0, path.size() - MEDIA_WIKI_API.size()));
  }
  return std::nullopt;
}

FailureText describe_refused_redirect(std::string_view final_address) {
  std::optional<std::string> wiki = wiki_address_of(final_address);
  std::string clause = "the request was redirected to " +
                       std::string(wiki ? *wiki : before_query(final_address)) +
                       ", and vornik sends no credential after a redirect: ";
  if (wiki) return clause + "write `url = \"" + toml_string_content(*wiki) + "\"`";
  return clause + "write as `url` the address the wiki answers at";
}

FailureText describe_credentialed_redirect(std::string_view final_address) {
  std::optional<std::string> wiki = wiki_address_of(final_address);
  std::string clause = "the request was redirected to " +
                       std::string(wiki ? *wiki : before_query(final_address)) +
                       ", where it went without the credential of `token`; a run with a "
                       "credential reads no answer given without it: ";
  if (wiki) return clause + "write `url = \"" + toml_string_content(*wiki) + "\"`";
  return clause + "write as `url` the address the wiki answers at";
}

bool names_no_such_space(std::string_view body) {
  return body.find("No space with key") != std::string_view::npos;
}

std::optional<FailureText> describe_missing_api(std::string_view address, bool no_such_space,
                                                bool credential_sent) {
  std::string_view path = before_query(address);
  if (path.find(CONFLUENCE_API) != std::string_view::npos) {
    if (no_such_space) {
      if (credential_sent) {
        return "check `space`: the site has no space of that key that the "
               "credential of `token` may read";
      }
      return "check `space`: the site has no space of that key that anonymous "
             "users may read (a private space needs `token = \"env:NAME\"`)";
    }
    return "is `url` the address before /rest (on Confluence Cloud, the site "
           "followed by /wiki, such as https://example.atlassian.net/wiki)?";
  }
  if (path.ends_with(MEDIA_WIKI_API)) {
    return "is `url` the folder that holds api.php (the address before "
           "/api.php, such as https://wiki.example/w)?";
  }
  return std::nullopt;
}

FailureText describe_page_answer(bool credential_sent) {
  std::string clause =
      "check that `kind` is the wiki's kind and `url` the address of its API "
      "(MediaWiki: the folder that holds api.php; Confluence: the address "
      "before /rest)";
  if (credential_sent) {
    clause +=
        ", or whether the wiki refused the credential of `token` and "
        "showed a login page";
  }
  return clause;
}

}  // namespace vornik
