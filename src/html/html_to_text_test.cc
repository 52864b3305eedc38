#include "src/html/html_to_text.h"

#include <gtest/gtest.h>

#include <string>

#include "src/html/converter.h"
#include "src/html/text_runs.h"

namespace vornik {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(ConvertHtml, BlocksWordsAndReferences) {
  const Case cases[] = {
      {"", ""},
      {" \n<p> </p><!-- x --> <br/>\t", ""},
      {"<p>Hello <b>world</b></p><p>Second&nbsp;para</p>", "Hello world\nSecond para"},
      {"<h1>Title</h1>Intro<ul><li>one</li><li>two</li></ul>", "Title\nIntro\none\ntwo"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
      {"a<span>b</span>c", "a b c"},
      {"one<br>two<br/>three", "one\ntwo\nthree"},
      {"<H2 ID=x>Head</H2>Text<DIV>more</DIV>", "Head\nText\nmore"},
      {"<pre>keep\n   this</pre>", "keep this"},
      {"<title>T</title>Body", "TBody"},
      {"<!DOCTYPE html><html><body>Hi</body></html>", "Hi"},
      {"<?xml version=1.0?><ac:link>x</ac:link>", "x"},
      {"a <!-- c --> b", "a b"},
      {"a<![CDATA[ x ]]>b", "ab"},
      {"text<!-- unterminated", "text"},
      {"a<![CDATA[ unterminated", "a"},
      {"<!-->hidden", ""},
      {"x &lt;tag&gt; y", "x <tag> y"},
      {"a&#160;&#x2003;b", "a b"},  // decoded white space collapses too
      {"a&#10;b", "a b"},
      {"<a title='&lt;x&gt;'>t</a>", "t"},
      {"Hello <world", "Hello <world"},
      {"a &amp<b", "a &amp<b"},  // the run ends at the "<"
      {"a < b and c > d", "a d"},
      {"a\u3000\u00a0b\u2028c", "a b c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

TEST(ConvertHtml, DropsScriptsNavigationAndTheirLikeByName) {
  const Case cases[] = {
      {"a<script>if (a<b) x();</script>b", "a b"},
      {"x<style>.a{}</STYLE >y", "x y"},
      {"x<nav><a href=/>Home</a></nav>y", "x y"},
      {"<NoScript>n</noscript><header>h</header><footer>f</footer>"
       "<aside>s</aside>kept",
       "kept"},
      {"<nav>x</navigation>y", "y"},
      {"<nav><nav>a</nav>b</nav>c", "b c"},
      {"<script><!-- a </script> --></script>x", "--> x"},
      {"<script src=a.js/>rest of page", ""},
      {"<script>x</script", ""},
      {"</script>x", "x"},  // a closing tag starts no skip
      {"<scripts>x</scripts>y", "x y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

TEST(ConvertHtml, DropsElementsMarkedAsBoilerplate) {
  const Case cases[] = {
      {"<div class='toc'>Contents<div>1 Intro</div></div><p>Body</p>", "Body"},
      {"<div id='x' class='mw-editsection foo'>[edit]</div>After", "After"},
      {"<span class='TOC x'>gone</span>kept", "kept"},
      {"<SPAN CLASS=\"Navbox\">gone</SPAN>kept", "kept"},
      {"<div class='toc'><div class='toc'>a</div>b</div>c", "c"},
      {"<p class='a=b' id=toc>x</p>y", "y"},
      {"<div class=toc/>after", "after"},
      {"<div role='navigation'>n</div><div role=navbox>m</div>z", "n\nz"},
      {"<div data-x=toc>kept</div>", "kept"},
      {"<div class = \"catlinks\">c</div>x", "x"},
      {"<div class=''toc>x</div>y", "y"},  // all leading quotes go
      {"<div class='x'toc>x</div>y", "x\ny"},
      {"<div class=\"toc'>x</div>y", "y"},
      {"<div class=toc>a<div/>b</div>c", "c"},
      {"<div class=toc>a</DIV >b", "b"},
      {"<div class=toc>never closed", ""},
      {"<b>a</b><div class=toc>x</div>b", "a\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

TEST(HtmlToText, PrefersASingleLongArticleThenMain) {
  const std::string long_text(201, 'w');
  const std::string short_text(200, 's');
  const std::string nav = "<div>menu</div>";
  const Case cases[] = {
      {nav + "<article>" + long_text + "</article>", long_text},
      {nav + "<article>" + short_text + "</article>", "menu\n" + short_text},
      {nav + "<article>" + long_text + "</article><article>x</article>",
       "menu\n" + long_text + " x"},
      {nav + "<article>x</article><main>" + long_text + "</main>", long_text},
      {nav + "<main>" + long_text + "</main><main>" + long_text + "</main>",
       "menu\n" + long_text + " " + long_text},
      {nav + "<x:article>" + long_text + "</x:article>", long_text},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_to_text(c.input), c.expected) << c.input;
  }
}

TEST(TidyText, NormalisesLinesAndBlankLines) {
  const Case cases[] = {
      {"", ""},
      {"a\n\n\n\nb", "a\n\nb"},
      {"a\n \t \nb", "a\n\nb"},
      {"\n\n  a  \n\n", "a"},
      {"  one   two \n three\u00a0four\r\n", "one two\nthree four"},
      {"\u3000\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tidy_text(c.input), c.expected) << c.input;
    EXPECT_EQ(tidy_text(c.expected), c.expected) << c.expected;
  }
}

TEST(CollapseWhitespace, KeepsOneSpaceForEachRun) {
  const Case cases[] = {
      {"", ""},
      {" \n\t", " "},
      {"a", "a"},
      {" a  b ", " a b "},
      {"a\u00a0\u2003b", "a b"},
      {"\u00e9 \u00e9", "\u00e9 \u00e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collapse_whitespace(c.input), c.expected) << c.input;
  }
}

TEST(EndLine, NeverMakesABlankLine) {
  const Case cases[] = {
      {"", ""},       {"   ", ""},      {"a  ", "a\n"},
      {"a\n", "a\n"}, {"a\n  ", "a\n"}, {"a\t", "a\t\n"},  // only U+0020 is removed
  };
  for (const Case& c : cases) {
    std::string out = c.input;
    end_line(out);
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

}  // namespace
}  // namespace vornik
