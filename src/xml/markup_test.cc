/*
 * Checks the tag scanner and the element search with tables of small markup texts, each row giving
 * an input and the exact result expected. The rows for next_tag fix byte offsets and flags; those
 * for find_elements build on the same scanning rules and check which stretch of text becomes
 * content. may_contain_element is checked against find_elements as well as its table, because its
 * "no" has to agree with the full search.
 */
#include "src/xml/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vornik {
namespace {

struct TagCase {
  std::string text;
  std::size_t offset;
  std::string name;
  std::size_t start, end;
  bool closing, self_closing;
};

TEST(NextTag, ReadsTagsAndSkipsWhatIsNoTag) {
  // Offsets count bytes, not characters. In "ab<p class=x>" the "<" is byte 2 and the ">" byte 12,
  // so end is 13; U+00A0 takes two bytes in UTF-8, so the tag holding it ends at 6.
  const TagCase cases[] = {
      {"ab<p class=x>", 0, "p", 2, 13, false, false},
      {"</div >", 0, "div", 0, 7, true, false},
      {"<br/>", 0, "br", 0, 5, false, true},
      {"<br />", 0, "br", 0, 6, false, true},
      {"<a href=x/>", 0, "a", 0, 11, false, true},
      {"<>", 0, "", 0, 2, false, false},
      {"<p\u00a0x>", 0, "p", 0, 6, false, false},  // cut at U+00A0
      {"<x:Article id=1>", 0, "x:Article", 0, 16, false, false},
      {"<a title='>'>", 0, "a", 0, 11, false, false},  // quotes not honoured
      {"<p><b>", 1, "b", 3, 6, false, false},
      {"<!-- <a> --><b>", 0, "b", 12, 15, false, false},
      {"<?xml version=1?><b>", 0, "b", 17, 20, false, false},
      {"<!DOCTYPE html><b>", 0, "b", 15, 18, false, false},
      {"<![CDATA[<a>]]><b>", 0, "", 0, 15, false, true},
      {"<![CDATA[<a>", 0, "", 0, 12, false, true},
      {"<!-->-->x<b>", 0, "b", 9, 12, false, false},
  };
  for (const TagCase& c : cases) {
    auto tag = next_tag(c.text, c.offset);
    // A missing tag has to stop the test here, since the lines below dereference the optional.
    ASSERT_TRUE(tag.has_value()) << c.text;
    EXPECT_EQ(tag->name, c.name) << c.text;
    EXPECT_EQ(tag->start, c.start) << c.text;
    EXPECT_EQ(tag->end, c.end) << c.text;
    EXPECT_EQ(tag->closing, c.closing) << c.text;
    EXPECT_EQ(tag->self_closing, c.self_closing) << c.text;
  }
}

TEST(NextTag, FindsNothingWhenNoTagIsLeft) {
  // A "<a>" inside an unclosed comment must not be reported as a tag, and an offset far past the
  // end, such as 99 in a text of three bytes, must give nothing.
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},    {"plain", 0}, {"a <b", 0}, {"<!-- <a>", 0}, {"<?pi <a>", 0}, {"<!DOCTYPE <a", 0},
      {"<p>", 1}, {"<p>", 3},   {"<p>", 99},
  };
  for (const auto& [text, offset] : cases) {
    EXPECT_FALSE(next_tag(text, offset).has_value()) << text << " @" << offset;
  }
}

TEST(TagNameMatches, IgnoresCaseAndNamespacePrefix) {
  struct Case {
    const char* name;
    const char* wanted;
    bool matches;
  };
  // The prefix rule works one way only: "x:article" matches the wanted "article", but "article"
  // does not match the wanted "x:article".
  const Case cases[] = {
      {"article", "article", true},
      {"ARTICLE", "article", true},
      {"x:article", "article", true},
      {"a:b:Article", "article", true},
      {"article", "x:article", false},
      {"y:article", "x:article", false},
      {"x:article", "x:article", true},
      {"articles", "article", false},
      {"", "", true},
      {"x:", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tag_name_matches(c.name, c.wanted), c.matches) << c.name << " / " << c.wanted;
  }
}

TEST(FindElements, FindsOutermostContents) {
  struct Case {
    std::string text;
    std::string wanted;
    std::vector<std::string> contents;
  };
  // In the first row the inner article stays part of the outer content and gets no entry of its
  // own, while the later "<article/>" adds the empty one. An end tag inside CDATA closes nothing,
  // nor does "</main/>".
  const Case cases[] = {
      {"<article>a<article>b</article>c</article>d<article/>",
       "article",
       {"a<article>b</article>c", ""}},
      {"<article>a<p>b", "article", {"a<p>b"}},
      {"<ARTICLE class='x'>y</Article>", "article", {"y"}},
      {"<x:article>y</x:article>", "article", {"y"}},
      {"<article>y</article>", "x:article", {}},
      {"<!-- <article>x</article> -->", "article", {}},
      {"<article>a<![CDATA[</article>]]>b</article>", "article", {"a<![CDATA[</article>]]>b"}},
      {"<main>1</main><main>2</main>", "main", {"1", "2"}},
      {"</main><main>x<main/>y</main/>z</main>", "main", {"x<main/>y</main/>z"}},
      {"<main>x</main", "main", {"x</main"}},
  };
  for (const Case& c : cases) {
    auto found = find_elements(c.text, c.wanted);
    // The slices are copied into strings so that they can be compared with the expected contents
    // in one step.
    std::vector<std::string> contents(found.begin(), found.end());
    EXPECT_EQ(contents, c.contents) << c.text;
  }
}

TEST(MayContainElement, RulesOutOnlyTextsWithoutAPossibleOpeningTag) {
  struct Case {
    const char* text;
    const char* wanted;
    bool may;
  };
  const Case cases[] = {
      {"<p>Main article: x</p>", "main", false},
      {"<a href=/wiki/Main_Page>x</a>", "main", false},  // no opening tag
      {"<MAIN class=x>", "main", true},
      {"<x:Main>", "main", true},
      {"<!-- Template:Main -->", "main", true},  // a false yes is allowed
      {"<mai", "main", false},
      {"", "main", false},
      {"anything", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_contain_element(c.text, c.wanted), c.may) << c.text;
    // Only a "no" is held against the full search. A "yes" may be wrong, as for the name inside a
    // comment.
    if (!c.may) {
      EXPECT_TRUE(find_elements(c.text, c.wanted).empty()) << c.text;
    }
  }
}

TEST(FindElements, ReturnsSlicesOfTheInput) {
  std::string text = "<main>abc</main>";
  auto found = find_elements(text, "main");
  ASSERT_EQ(found.size(), 1u);
  // Comparing addresses tells a slice from a copy with equal characters: "<main>" is 6 bytes long,
  // so the content has to begin at byte 6 of text itself.
  EXPECT_EQ(found[0].data(), text.data() + 6);
}

}  // namespace
}  // namespace vornik
