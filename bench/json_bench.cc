// Reading speed of the JSON reader on answers shaped like the wikis' own: a
// 500-page MediaWiki listing (many small objects and short strings) and an
// 8 MiB Confluence page listing (50 results with large HTML bodies, full of
// escaped quotes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/json/json_path.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"

namespace vornik {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

const std::string& mediawiki_listing() {
  static const std::string text =
      read_file(std::string(VORNIK_SOURCE_DIR) + "/bench/data/json_allpages_bulk_gaplimit500.json");
  return text;
}

// One page body of about `bytes` bytes of rendered HTML, as Confluence's view
// representation gives it: paragraphs, links, tables, non-ASCII text.
std::string confluence_body(int page, std::size_t bytes) {
  std::string html;
  html.reserve(bytes + 512);
  for (int block = 0; html.size() < bytes; ++block) {
    html += "<p class=\"auto-cursor-target\">Section " + std::to_string(block) + " of page " +
            std::to_string(page) +
            ": the release notes list every change \xE2\x80\x94 na\xC3\xAFve "
            "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC </p>\n";
    html += "<p>See <a href=\"/wiki/spaces/DOC/pages/" + std::to_string(1000 + block) +
            "/Details\" data-linked-resource-type=\"page\">the details</a> and "
            "<code>config.yaml</code> &amp; the tab\tseparated notes.</p>\n";
    html +=
        "<table class=\"confluenceTable\"><tbody><tr><th "
        "class=\"confluenceTh\">Key</th><td class=\"confluenceTd\">" +
        std::to_string(block * 7) + "</td></tr></tbody></table>\n";
  }
  return html;
}

const std::string& confluence_listing() {
  static const std::string text = [] {
    constexpr int kResults = 50;
    // Raw HTML bytes; escaping the quotes, tabs and line feeds adds about
    // 4%, which brings the answer close under the 8 MiB body limit.
    constexpr std::size_t kTarget = 7950000;
    std::string out = "{\"results\":[";
    for (int i = 0; i < kResults; ++i) {
      if (i > 0) out += ',';
      std::string id = std::to_string(393219 + i);
      out += "{\"id\":\"" + id +
             "\",\"type\":\"page\",\"status\":\"current\",\"title\":\"Release "
             "notes " +
             id + "\",\"body\":{\"view\":{\"value\":";
      StringSink sink;
      write_json_string(sink, confluence_body(i, kTarget / kResults));
      out += sink.text;
      out +=
          ",\"representation\":\"view\"}},\"version\":{\"number\":7,"
          "\"when\":\"2024-01-15T10:30:00.000Z\"},\"history\":{"
          "\"lastUpdated\":{\"when\":\"2024-01-15T10:30:00.000Z\"}},"
          "\"_links\":{\"webui\":\"/spaces/KEY/pages/" +
          id +
          "/Release+notes\",\"self\":\"https://example.atlassian.net/"
          "wiki/rest/api/content/" +
          id + "\"}}";
    }
    out +=
        "],\"start\":0,\"limit\":50,\"size\":50,\"_links\":{\"base\":"
        "\"https://example.atlassian.net/wiki\",\"context\":\"/wiki\","
        "\"next\":\"/wiki/rest/api/content?spaceKey=KEY&start=50\"}}";
    return out;
  }();
  return text;
}

void parse_benchmark(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no input");
    return;
  }
  Result<JsonValue> first = parse_json(text);
  if (!first.ok()) {
    state.SkipWithError(first.error().c_str());
    return;
  }
  for (auto _ : state) {
    Result<JsonValue> r = parse_json(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_ParseMediaWikiListing(benchmark::State& state) {
  parse_benchmark(state, mediawiki_listing());
}
BENCHMARK(BM_ParseMediaWikiListing);

void BM_ParseConfluenceListing(benchmark::State& state) {
  if (confluence_listing().size() > 8 * 1024 * 1024) {
    state.SkipWithError("the answer is larger than a body can be");
    return;
  }
  parse_benchmark(state, confluence_listing());
}
BENCHMARK(BM_ParseConfluenceListing);

// The readers' typical lookups on a parsed answer.
void BM_TextAtOnListing(benchmark::State& state) {
  Result<JsonValue> listing = parse_json(mediawiki_listing());
  if (!listing.ok()) {
    state.SkipWithError(listing.error().c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(text_at(*listing, "query.pages.250.title"));
    benchmark::DoNotOptimize(text_at(*listing, "continue.gapcontinue"));
  }
}
BENCHMARK(BM_TextAtOnListing);

}  // namespace
}  // namespace vornik

BENCHMARK_MAIN();
