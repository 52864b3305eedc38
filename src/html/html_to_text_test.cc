/*
 * Table-driven checks of the HTML converter, from whole documents down to its white-space helpers.
 * Most tests call convert_html, which converts all of its input; only the html_to_text test covers
 * the choice of a page's article or main element. The last three tests call tidy_text,
 * collapse_whitespace and end_line directly, on inputs that show what each one does alone.
 */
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

// In "a < b and c > d" the text from "<" to ">" is taken as a tag; its name is empty because a
// space follows the "<", so it marks no boundary and "a d" is left. In the case that expects
// nothing from "hidden", the search for "-->" starts after the four opening characters, so the
// comment never closes and the rest is dropped.
TEST(ConvertHtml, BlocksWordsAndReferences) {
  const Case cases[] = {
      {"", ""},
      {" \n<p> </p><!-- x --> <br/>\t", ""},
      {"<p>Hello <b>world</b></p><p>Second&nbsp;para</p>", "Hello world\nSecond para"},
      {"<h1>Title</h1>Intro<ul><li>one</li><li>two</li></ul>", "Title\nIntro\none\ntwo"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
      {"one<br>two<br/>three", "one\ntwo\nthree"},
      {"<H2 ID=x>Head</H2>Text<DIV>more</DIV>", "Head\nText\nmore"},
      {"<pre>keep\n   this</pre>", "keep this"},
      {"<title>T</title>Body", "TBody"},
      {"<html><head><title>T</title></head><body>Body</body></html>", "T\nBody"},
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
    // The input is added to the failure message, since the loop would otherwise not tell which
    // case failed.
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

// As a browser renders them: the tags of inline, unknown and namespaced
// elements, and tags without a name, add nothing; words come apart only at
// white space of the text, at blocks and between table cells.
TEST(ConvertHtml, InlineElementsJoinTheWordsAroundThem) {
  // For the tags p:x and div:y the name read is "p" or "div", both blocks, but the ":" right after
  // it resets the boundary to none. Without that, "name" and "space" would land on separate lines.
  const Case cases[] = {
      {"a<span>b</span>c", "abc"},
      {"H<sub>2</sub>O and mc<sup>2</sup>", "H2O and mc2"},
      {"super<b>nova</b>e", "supernovae"},
      {"<a href=/wiki/Neptune>Neptune</a>'s moon", "Neptune's moon"},
      {"the <a href=/wiki/Sun>Sun</a>.<sup class=reference>[1]</sup>", "the Sun.[1]"},
      {"<abbr title=x>AU</abbr>s <I>it</I>alic <wbr>x<img src=a.png alt=b>y", "AUs italic xy"},
      {"<label>for</label>m <button>go</button>ne <select>x</select>y", "form gone xy"},
      {"<foo>un</foo>known <my-p>cus</my-p>tom <p:x>name</p:x>space <div:y>a</div:y>b",
       "unknown custom namespace ab"},
      {"<ac:link><ri:page ri:content-title=P/>L</ac:link>ink", "Link"},
      {"a<!DOCTYPE x>b<?php ?>c</ >d", "abcd"},
      {"a <b> b </b> c", "a b c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

// Opening and closing tags both mark the boundary, so cells without end tags still come apart. The
// surplus spaces and line ends this makes are folded away.
TEST(ConvertHtml, BlocksEndTheLineAndCellsShareTheRow) {
  const Case cases[] = {
      {"a<table>b<caption>c</caption>d</table>e", "a\nb\nc\nd\ne"},
      {"a<ul>b</ul>c<ol>d</ol>e<dl><dt>t</dt><dd>d</dd></dl>f", "a\nb\nc\nd\ne\nt\nd\nf"},
      {"a<figure>b<figcaption>c</figcaption></figure>d<hr>e<hr/>f", "a\nb\nc\nd\ne\nf"},
      {"a<details><summary>s</summary>d</details>e<center>c</center>f", "a\ns\nd\ne\nc\nf"},
      {"a<form>b<fieldset><legend>l</legend>f</fieldset></form>c", "a\nb\nl\nf\nc"},
      {"a<address>b</address>c<article>d</article>e<main>f</main>g", "a\nb\nc\nd\ne\nf\ng"},
      {"<select><option>a</option><option>b</option></select>", "a\nb"},
      {"<TR><TD>a</TD><TH>b</TH></TR><tr><td>c<td>d", "a b\nc d"},
      {"<td>a</td>\n<td><span>b</span></td>", "a b"},
      {"a<thead>b</thead>c<tbody>d</tbody>e<tfoot>f</tfoot>g", "a\nb\nc\nd\ne\nf\ng"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

// An element a browser does not show goes with its content and leaves no
// trace, not even a line, since it takes no room in the layout.
TEST(ConvertHtml, DropsElementsTheBrowserHides) {
  // The hidden img and br must not start a skip: they have no end tag, so the search for one would
  // swallow the text up to the end of the input.
  const Case cases[] = {
      {"<span style=\"display:none\">hidden</span>shown", "shown"},
      {"a<span style='display : none'>x</span>b<b style=\"DISPLAY:NONE;\">y</b>c", "abc"},
      {"a<span style=\"color: red; display:none !important\">x</span>b", "ab"},
      {"a<span style=\"display:none; display:inline\">x</span>b", "axb"},  // the last one holds
      {"a<span style=display:none>x</span>b", "ab"},
      {"a<span hidden>x</span>b<p HIDDEN=hidden>y</p>c<div id=d hidden=''>z</div>d", "abcd"},
      {"a<span hidden><span>x</span>y</span>b", "ab"},  // nesting counted
      {"a<img hidden src=x>b<br hidden>c", "abc"},      // nothing to skip
      {"a<span data-hidden=1 title='hidden' class=\"display:none\">x</span>b", "axb"},
      {"a<span style=\"display:block\">x</span>b<span style=\"x-display:none\">y</span>", "axby"},
      {"a<span style=\"display:none\">never closed", "a"},
      {"a<span hidden>x</span", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

// A skip by name ends at the first end tag that begins with the name. Hence "navigation" closes a
// nav, nested navs are not counted and leave "b" behind, and a script's end tag inside a comment
// ends the script. A "/" before the ">" closes nothing, so the script written that way takes the
// rest of the page with it.
TEST(ConvertHtml, DropsScriptsNavigationAndTheirLikeByName) {
  const Case cases[] = {
      {"a<script>if (a<b) x();</script>b", "ab"},  // inline: stands for nothing
      {"x<style>.a{}</STYLE >y", "xy"},
      {"x<nav><a href=/>Home</a></nav>y", "x\ny"},  // a block: ends the line
      {"a<nav hidden>x</nav>b", "ab"},
      {"<NoScript>n</noscript><header>h</header><footer>f</footer>"
       "<aside>s</aside>kept",
       "kept"},
      {"<nav>x</navigation>y", "y"},
      {"<nav><nav>a</nav>b</nav>c", "b\nc"},
      {"<script><!-- a </script> --></script>x", "-->x"},
      {"<script src=a.js/>rest of page", ""},
      {"<script>x</script", ""},
      {"</script>x", "x"},  // a closing tag starts no skip
      {"<scripts>x</scripts>y", "xy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

// Here nesting is counted: with a toc div inside another, the depth goes 1, 2, 1, 0 and only "c"
// is left. An unquoted value runs to white space, so in "class=toc/" it is "toc/", which is no
// marker, and "after" is kept. A quoted value ends at the next quote of either kind, so 'x'toc
// gives "x" and the element stays.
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
      {"a<span class=toc>x</span>b", "ab"},  // an inline one stands for nothing
      {"<tr><td>a</td><td class=toc>x</td><td>b</td></tr>", "a b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_html(c.input), c.expected) << c.input;
  }
}

TEST(HtmlToText, PrefersASingleLongArticleThenMain) {
  // The content must be longer than 200 bytes, so 201 letters are taken alone, while with 200 the
  // whole page is converted and "menu" shows up.
  const std::string long_text(201, 'w');
  const std::string short_text(200, 's');
  // A div rather than a nav element, which would be dropped by name in either case and so could
  // not show which part was converted.
  const std::string nav = "<div>menu</div>";
  const Case cases[] = {
      {nav + "<article>" + long_text + "</article>", long_text},
      {nav + "<article>" + short_text + "</article>", "menu\n" + short_text},
      {nav + "<article>" + long_text + "</article><article>x</article>",
       "menu\n" + long_text + "\nx"},
      {nav + "<article>x</article><main>" + long_text + "</main>", long_text},
      {nav + "<main>" + long_text + "</main><main>" + long_text + "</main>",
       "menu\n" + long_text + "\n" + long_text},
      {nav + "<x:article>" + long_text + "</x:article>", long_text},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_to_text(c.input), c.expected) << c.input;
  }
}

// Given directly to tidy_text, a run of blank lines shrinks to one, and a line of white space
// counts as blank.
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
    // Tidying text that is already tidy must change nothing.
    EXPECT_EQ(tidy_text(c.expected), c.expected) << c.expected;
  }
}

// A run at either end becomes one space too instead of vanishing; trimming is left to tidy_text.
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

// Trailing spaces go first, then a line break is added unless the text is empty or already ends in
// one. So "a\n  " gives "a\n", and adjacent block tags end a line only once.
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
