// A local stand-in for a Confluence site's REST content API, to be served by
// TestServer. It answers the space listing (/rest/api/content) and the CQL
// search (/rest/api/content/search) in the envelope real servers use:
// `results`, `start`, `limit`, `size` and `_links` with `base`, `context`,
// `self`, and `next` on every answer but the last.
//
// Next links are relative to the context path ("/rest/api/..."), as both
// flavours write them. The two flavours differ where real sites differ: Cloud
// lives under /wiki, writes times as 2024-01-15T10:30:00.000Z, puts next=true
// in its next links (and an opaque cursor in search links) and gives webui
// links of the form /spaces/KEY/pages/ID/Title; Data Center may live at the
// host root or under any context path, writes times with an offset
// (2023-11-24T15:35:23.916+09:00) and gives webui links of the form
// /display/KEY/Title.
#ifndef VORNIK_TESTS_FAKES_FAKE_CONFLUENCE_H_
#define VORNIK_TESTS_FAKES_FAKE_CONFLUENCE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_server.h"

namespace vornik::test {

enum class ConfluenceFlavor { cloud, data_center };

// One element of `results` as the site serves it.
struct FakeContent {
  std::string json;      // the element's JSON text, served as it is
  std::string modified;  // UTC "YYYY-MM-DD HH:MM" the CQL search compares
                         // with its bound; "" when the element has no time
};

struct FakeSite {
  ConfluenceFlavor flavor = ConfluenceFlavor::cloud;
  std::string context = "/wiki";  // "" for a site at the host root
  std::string space_key = "DOC";
  std::vector<FakeContent> contents;  // in listing order
  // Pages made on request after `contents`: generated_page(flavor,
  // space_key, n, filler_bytes) for n from 1 to generated. They are never
  // held, so a large space costs the site no memory.
  std::size_t generated = 0;
  std::size_t filler_bytes = 0;
  std::size_t max_limit = 50;  // the largest `limit` the site honours
  // Next links that start with the context path ("/wiki/rest/api/..."), as
  // some older answers have them.
  bool host_relative_next = false;
};

// Page number n (from 1) of a generated space: id "10000n" as a string, title
// "Page n", body "<p>Body of page n.</p>" followed by a paragraph of
// filler_bytes letters if that is not 0, modified n minutes after
// 2024-01-15T10:30:00Z (the time in the flavour's form), both
// `version.when` and `history.lastUpdated.when`, and its space as
// `_expandable.space` ("/rest/api/space/KEY"), as a result that does not
// expand the space names it.
FakeContent generated_page(ConfluenceFlavor flavor, std::string_view space_key, std::size_t n,
                           std::size_t filler_bytes = 0);
std::vector<FakeContent> generated_pages(ConfluenceFlavor flavor, std::string_view space_key,
                                         std::size_t count);

// The UTC minute of generated page n, as the search compares it
// ("YYYY-MM-DD HH:MM"), and its canonical time ("YYYY-MM-DDTHH:MM:SSZ").
std::string generated_minute(std::size_t n);
std::string generated_canonical_time(std::size_t n);

// The id the site gives generated page n.
std::string generated_id(std::size_t n);

class FakeConfluence {
 public:
  explicit FakeConfluence(FakeSite site) : site_(std::move(site)) {}

  // Stateless and safe to call from the server's threads. Unknown paths
  // answer 404 with Confluence's JSON error body.
  HttpResponse answer(const HttpRequest& request) const;

  const FakeSite& site() const { return site_; }

 private:
  FakeSite site_;
};

}  // namespace vornik::test

#endif  // VORNIK_TESTS_FAKES_FAKE_CONFLUENCE_H_
