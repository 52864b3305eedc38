// Feeds arbitrary next links and webui texts to the Confluence address
// rules, against a few configured addresses: a next address that is given
// must stay on the wiki's origin and under its REST API path (dot segments
// resolved), a page address must start with the wiki address and stay on its
// origin, and every refusal must be one printable line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/confluence/confluence_address.h"
#include "src/http/address_parts.h"

namespace {

constexpr std::string_view WIKIS[] = {"https://acme.atlassian.net/wiki",
                                      "http://127.0.0.1:8090/confluence",
                                      "https://intra.example.org", "http://h:8080/wiki/"};

void check_next(std::string_view wiki, std::string_view link) {
  vornik::Result<std::string> next = vornik::next_page_address(wiki, link, {});
  if (!next.ok()) {
    for (char c : next.error()) {
      unsigned char b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b >= 0x20 && b != 0x7F);
    }
    return;
  }
  FUZZ_CHECK(vornik::web_origin(*next) == vornik::web_origin(wiki));
  std::string base(wiki);
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::optional<std::string> wiki_path = vornik::web_path(base);
  std::optional<std::string> path = vornik::web_path(*next);
  FUZZ_CHECK(wiki_path && path);
  while (!wiki_path->empty() && wiki_path->back() == '/') wiki_path->pop_back();
  FUZZ_CHECK(path->starts_with(*wiki_path + "/rest/api/"));
}

void check_page(std::string_view wiki, std::string_view webui) {
  std::optional<std::string> url = vornik::page_address(wiki, webui);
  if (!url) return;
  FUZZ_CHECK(url->starts_with(wiki));
  std::string_view rest = std::string_view(*url).substr(wiki.size());
  FUZZ_CHECK(rest.starts_with('/') && !rest.starts_with("//"));
  for (char c : rest) {
    unsigned char b = static_cast<unsigned char>(c);
    FUZZ_CHECK(c != '@' && c != '\\' && b >= 0x20 && b != 0x7F);
  }
  std::optional<vornik::WebOrigin> origin = vornik::web_origin(*url);
  if (origin) FUZZ_CHECK(origin == vornik::web_origin(wiki));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view wiki = WIKIS[data[0] % 4];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_next(wiki, text);
  check_page(wiki, text);
  return 0;
}
