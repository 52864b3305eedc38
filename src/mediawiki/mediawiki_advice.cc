#include "src/mediawiki/mediawiki_advice.h"

namespace vornik {
namespace {

constexpr std::string_view API_FILE = "/api.php";

// Every request of the reader goes to api.php: a 404 means `url` names
// another folder.
std::optional<FailureText> describe_missing_api(const RequestFailure&) {
  return "is `url` the folder that holds api.php (the address before "
         "/api.php, such as https://wiki.example/w)?";
}

}  // namespace

std::optional<std::string> mediawiki_url_for(std::string_view address) {
  std::string_view path = address.substr(0, address.find('?'));
  if (!path.ends_with(API_FILE)) return std::nullopt;
  return std::string(path.substr(0, path.size() - API_FILE.size()));
}

const WikiAdvice MEDIAWIKI_ADVICE{mediawiki_url_for, describe_missing_api};

}  // namespace vornik
