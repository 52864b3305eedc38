// Throughput of HTML to text on real MediaWiki page bodies and on inputs
// built to make a careless converter quadratic, and the cost of one
// timestamp normalisation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "src/date/timestamp.h"
#include "src/html/html_to_text.h"

namespace {

// Binary mode keeps the file's bytes as they are on disk, so the size that the throughput is
// computed from is the real one.
std::string read_page(const std::string& name) {
  std::string path = std::string(VORNIK_SOURCE_DIR) + "/bench/data/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return {};
  }
  std::ostringstream body;
  body << in.rdbuf();
  return body.str();
}

// Reserving the exact final size means the appends never reallocate; a count of 0 gives an empty
// string.
std::string repeated(const std::string& part, std::size_t count) {
  std::string text;
  text.reserve(part.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text;
}

// Callers build `html` before the loop, so only the conversion and the freeing of its result are
// timed. The rate counts HTML bytes read, not text bytes written.
void convert(benchmark::State& state, const std::string& html) {
  for (auto _ : state) {
    std::string text = vornik::html_to_text(html);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(html.size()));
}

void BM_WikiPage(benchmark::State& state, const char* name) {
  static_cast<void>(name);
  convert(state, read_page(name));
}
BENCHMARK_CAPTURE(BM_WikiPage, earth, "earth.html");
BENCHMARK_CAPTURE(BM_WikiPage, solar_system, "solar-system.html");
BENCHMARK_CAPTURE(BM_WikiPage, redirect, "redirect-planet.html");

// The real pages one after another, to about 8 MiB: the largest body a
// wiki hands over.
void BM_WikiPagesEightMiB(benchmark::State& state) {
  // The division rounds down to whole copies, so the input never exceeds 8 MiB: a 3,000,000-byte
  // pair would be repeated twice, giving 6,000,000 bytes.
  std::string pages = read_page("earth.html") + read_page("solar-system.html");
  convert(state, repeated(pages, (8u << 20) / pages.size()));
}
BENCHMARK(BM_WikiPagesEightMiB);

void BM_ClosedScripts(benchmark::State& state) {
  convert(state, repeated("<script>x</script>", 400000));
}
BENCHMARK(BM_ClosedScripts);

// "</style" never occurs, even where two copies meet ("</st<style>"), so a converter that searched
// to the end from each opening tag would make 400,000 long scans.
void BM_UnclosedScriptsAfterClosingLookalikes(benchmark::State& state) {
  convert(state, repeated("<style></s</st", 400000));
}
BENCHMARK(BM_UnclosedScriptsAfterClosingLookalikes);

// All 200,000 elements are open before the first one closes, so any work per open ancestor would
// show here.
void BM_NestedBoilerplate(benchmark::State& state) {
  convert(state, repeated("<div class=toc>", 200000) + repeated("x</div>", 200000));
}
BENCHMARK(BM_NestedBoilerplate);

// The same elements, each closed at once, so the depth never passes one.
void BM_SiblingBoilerplate(benchmark::State& state) {
  convert(state, repeated("<div class=toc>x</div>", 200000));
}
BENCHMARK(BM_SiblingBoilerplate);

void BM_CharacterReferences(benchmark::State& state) {
  convert(state, repeated("&amp;&#x1F600;&lt;&#160;&copy;", 200000));
}
BENCHMARK(BM_CharacterReferences);

// Nothing is ever closed: 400,000 elements are still open at the end.
void BM_NestedArticles(benchmark::State& state) {
  convert(state, repeated("<article><main>", 200000));
}
BENCHMARK(BM_NestedArticles);

// With no ">" anywhere, every "<" invites a search through the rest of the 5 MB.
void BM_UnterminatedTags(benchmark::State& state) { convert(state, repeated("a <b ", 1000000)); }
BENCHMARK(BM_UnterminatedTags);

// No byte count is set, so the result reads as time per call.
void BM_NormalizeTimestamp(benchmark::State& state, const char* text) {
  for (auto _ : state) {
    auto normal = vornik::normalize_timestamp(text);
    benchmark::DoNotOptimize(normal);
  }
}
BENCHMARK_CAPTURE(BM_NormalizeTimestamp, iso, "2024-01-15T10:30:00.123456+02:00");
BENCHMARK_CAPTURE(BM_NormalizeTimestamp, mail, "Tue, 15 Nov 1994 08:12:31 GMT");

}  // namespace

BENCHMARK_MAIN();
