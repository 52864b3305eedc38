#include "src/confluence/confluence_advice.h"

namespace vornik {
namespace {

constexpr std::string_view REST_API = "/rest/api/";
// How Confluence's 404 answer says the space asked for does not exist (or
// is not readable), rather than that there is no API at the address.
constexpr std::string_view NO_SUCH_SPACE = "No space with key";

bool names_no_such_space(std::string_view body) {
  return body.find(NO_SUCH_SPACE) != std::string_view::npos;
}

std::optional<FailureText> describe_missing_api(const RequestFailure& failure) {
  if (!names_no_such_space(failure.body)) {
    return "is `url` the address before /rest (on Confluence Cloud, the site "
           "followed by /wiki, such as https://example.atlassian.net/wiki)?";
  }
  if (failure.credential_sent) {
    return "check `space`: the site has no space of that key that the "
           "credential of `token` may read";
  }
  return "check `space`: the site has no space of that key that anonymous "
         "users may read (a private space needs `token = \"env:NAME\"`)";
}

}  // namespace

std::optional<std::string> confluence_url_for(std::string_view address) {
  std::string_view path = address.substr(0, address.find('?'));
  std::size_t rest = path.find(REST_API);
  if (rest == std::string_view::npos) return std::nullopt;
  return std::string(path.substr(0, rest));
}

const WikiAdvice CONFLUENCE_ADVICE{confluence_url_for, describe_missing_api};

}  // namespace vornik
