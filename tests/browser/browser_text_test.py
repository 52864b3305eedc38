#!/usr/bin/env python3
"""vornik's page text against a real browser's: no word split, none merged.

Each page is an HTML fragment: the parse HTML of the wiki's sample answers
(tests/mediawiki/samples/parse-*.json) and the pages of pages/ (the real
MediaWiki's rendering of the pages of scripts/wiki/pages/ and of wiki/,
pages with inline markup, recorded by `record`, and fixtures of what the
wiki's sanitizer would escape). vornik's text of a page (page_text) and
headless Chromium's innerText of it are split into words at the Unicode
White_Space set and the two word sequences diffed: a browser word that the
program gives as several words is a split, several browser words that the
program gives as one is a merge. Any split or merge fails the check.

The browser's page first removes what the program drops by design (the
dropped elements and the elements with a boilerplate marker; one laid out
as a block is emptied instead, since its end still ends the line), and
converts only the sole long <article> or <main>, as the program does.
Without Chromium, the browser's words saved in words/ stand in for it, and
the check says so; with it, saved words that differ from the browser's fail
the check (run `save`).

Usage:
  browser_text_test.py check --page-text PAGE_TEXT   the comparison
  browser_text_test.py save                          the browser's words to words/
  browser_text_test.py record WIKI_URL --dir WIKI_DIR
      creates the pages of wiki/ on a wiki of scripts/wiki/start-wiki and
      seed-wiki and saves the rendering of every page of scripts/wiki/pages/
      and wiki/ to pages/ (then run `save`)

Chromium: Debian's `chromium` (scripts/setup installs it), run as
`chromium --headless=new --no-sandbox --dump-dom file://PAGE`; the sandbox
is off since the tests run as root.
"""

import argparse
import difflib
import html
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SAMPLES = ROOT / "tests" / "mediawiki" / "samples"
PAGES = HERE / "pages"
WORDS = HERE / "words"
OWN_WIKI_PAGES = HERE / "wiki"
SEEDED_WIKI_PAGES = ROOT / "scripts" / "wiki" / "pages"

# The Unicode White_Space set, as the program splits words.
WHITE_SPACE = re.compile("[\u0009-\u000d\u0020\u0085\u00a0\u1680\u2000-\u200a"
                         "\u2028\u2029\u202f\u205f\u3000]+")

# What the program drops by design, for the browser's page to remove too.
DROPPED_ELEMENTS = ["script", "style", "noscript", "nav", "header", "footer", "aside"]
BOILERPLATE_MARKERS = ["toc", "navbox", "aui-nav", "catlinks", "printfooter", "mw-jump-link",
                       "mw-editsection", "expand-control", "pagesectionheader"]

# The browser's page: each fragment parsed into a container of its own
# (innerHTML keeps one fragment's markup out of the next), what the program
# drops removed, then every fragment's innerText as JSON in <pre id=out>,
# escaped to ASCII without markup characters so that the serialised DOM
# holds it unchanged.
BROWSER_SCRIPT = r"""
const dropped = new Set(DROPPED);
const markers = new Set(MARKERS);
function marked(element) {
  for (const name of ["id", "role", "class"]) {
    const value = element.getAttribute(name);
    if (value && value.split(/[\t\n\f\r ]+/).some(w => markers.has(w.toLowerCase()))) return true;
  }
  return false;
}
function sole(root, name) {
  const found = root.getElementsByTagName(name);
  return found.length === 1 && found[0].innerHTML.length > 200 ? found[0] : null;
}
const texts = [];
for (const fragment of FRAGMENTS) {
  const container = document.createElement("div");
  container.innerHTML = fragment;
  document.body.appendChild(container);
  for (const element of [...container.querySelectorAll("*")]) {
    if (!element.isConnected || !(dropped.has(element.localName) || marked(element))) continue;
    const display = getComputedStyle(element).display;
    if (display === "none" || display === "contents" || display.startsWith("inline")) {
      element.remove();
    } else {
      element.replaceChildren();
    }
  }
  const root = sole(container, "article") || sole(container, "main") || container;
  texts.push(root.innerText);
  container.remove();
}
const out = document.createElement("pre");
out.id = "out";
out.textContent = JSON.stringify(texts).replace(
    /[\u007f-\uffff<>&]/g, c => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
document.body.appendChild(out);
"""


def words(text):
    return [word for word in WHITE_SPACE.split(text) if word]


def sample_pages():
    """(name, html) of the wiki's sample parse answers that hold a page."""
    for path in sorted(SAMPLES.glob("parse-*.json")):
        answer = json.loads(path.read_text(encoding="utf-8"))
        text = answer.get("parse", {}).get("text")
        if isinstance(text, dict):
            text = text.get("*")
        if isinstance(text, str):
            yield "sample-" + path.stem[len("parse-"):], text


def all_pages():
    pages = list(sample_pages())
    for path in sorted(PAGES.glob("*.html")):
        pages.append((path.stem, path.read_text(encoding="utf-8")))
    return pages


def word_file(name):
    return WORDS / (name + ".txt")


def chromium():
    return shutil.which("chromium")


def browser_texts(pages):
    """Chromium's innerText of every page, in order."""
    fragments = json.dumps([page for _, page in pages]).replace("</", "<\\/")
    script = (BROWSER_SCRIPT.replace("DROPPED", json.dumps(DROPPED_ELEMENTS))
              .replace("MARKERS", json.dumps(BOILERPLATE_MARKERS))
              .replace("FRAGMENTS", fragments))
    document = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>pages</title></head>'
                "<body><script>" + script + "</script></body></html>")
    with tempfile.TemporaryDirectory() as folder:
        page = pathlib.Path(folder) / "pages.html"
        page.write_text(document, encoding="utf-8")
        result = subprocess.run(
            [chromium(), "--headless=new", "--no-sandbox", "--disable-gpu",
             "--user-data-dir=" + str(pathlib.Path(folder) / "profile"),
             "--dump-dom", page.as_uri()],
            capture_output=True, text=True, timeout=240)
    found = re.search(r'<pre id="out">(.*?)</pre>', result.stdout, re.DOTALL)
    if result.returncode != 0 or not found:
        sys.exit("browser_text: Chromium gave no texts (exit status %d): %s"
                 % (result.returncode, result.stderr[-2000:]))
    texts = json.loads(html.unescape(found.group(1)))
    if len(texts) != len(pages):
        sys.exit("browser_text: Chromium gave %d texts for %d pages" % (len(texts), len(pages)))
    return texts


def program_texts(page_text, pages):
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for i, (_, page) in enumerate(pages):
            path = pathlib.Path(folder) / ("%03d.html" % i)
            path.write_text(page, encoding="utf-8")
            paths.append(str(path))
        result = subprocess.run([page_text, *paths], capture_output=True, check=True)
    texts = result.stdout.decode("utf-8").split("\0")[:-1]
    assert len(texts) == len(pages), (len(texts), len(pages))
    return texts


def joined_run(longer, shorter, start):
    """How many words of shorter, from start, join to longer exactly (0 when
    none do)."""
    joined = ""
    for end in range(start, len(shorter)):
        joined += shorter[end]
        if joined == longer:
            return end - start + 1
        if not longer.startswith(joined):
            return 0
    return 0


def compare(browser, program):
    """(splits, merges, other) between two word sequences; splits and
    merges as lists of (browser words, program words), other the count of
    words on one side only or different on both."""
    splits, merges, other = [], [], 0
    matcher = difflib.SequenceMatcher(None, browser, program, autojunk=False)
    for tag, b1, b2, p1, p2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        b, p = b1, p1
        while b < b2 and p < p2:
            if browser[b] == program[p]:
                b, p = b + 1, p + 1
            elif (n := joined_run(browser[b], program[:p2], p)) > 1:
                splits.append(([browser[b]], program[p:p + n]))
                b, p = b + 1, p + n
            elif (n := joined_run(program[p], browser[:b2], b)) > 1:
                merges.append((browser[b:b + n], [program[p]]))
                b, p = b + n, p + 1
            else:
                other += 1
                b, p = b + 1, p + 1
        other += (b2 - b) + (p2 - p)
    return splits, merges, other


def check(args):
    pages = all_pages()
    if chromium():
        texts = browser_texts(pages)
        browser = [words(text) for text in texts]
        stale = [name for (name, _), found in zip(pages, browser)
                 if not word_file(name).exists()
                 or word_file(name).read_text(encoding="utf-8").split("\n")[:-1] != found]
        source = "Chromium's innerText"
    else:
        print("browser_text: Chromium is not installed (scripts/setup installs it): comparing "
              "with the browser's words saved in %s" % WORDS.relative_to(ROOT))
        missing = [name for name, _ in pages if not word_file(name).exists()]
        if missing:
            sys.exit("browser_text: no saved words for " + ", ".join(missing))
        browser = [word_file(name).read_text(encoding="utf-8").split("\n")[:-1]
                   for name, _ in pages]
        stale = []
        source = "the saved words of Chromium's innerText"
    program = [words(text) for text in program_texts(args.page_text, pages)]
    failed = False
    total = {"words": 0, "splits": 0, "merges": 0, "other": 0}
    for (name, _), b, p in zip(pages, browser, program):
        splits, merges, other = compare(b, p)
        total["words"] += len(b)
        total["splits"] += len(splits)
        total["merges"] += len(merges)
        total["other"] += other
        print("%-45s %6d words  %3d split  %3d merged  %3d other"
              % (name, len(b), len(splits), len(merges), other))
        for browser_words, program_words in splits + merges:
            failed = True
            print("    browser %s, vornik %s" % (" ".join(browser_words),
                                                  " ".join(program_words)))
    print("%d pages against %s: %d words, %d split, %d merged, %d other"
          % (len(pages), source, total["words"], total["splits"], total["merges"],
             total["other"]))
    if stale:
        failed = True
        print("browser_text: the saved words differ from Chromium's for %s; run "
              "`browser_text_test.py save`" % ", ".join(stale))
    return 1 if failed else 0


def save(_args):
    if not chromium():
        sys.exit("browser_text: Chromium is not installed (scripts/setup installs it)")
    pages = all_pages()
    WORDS.mkdir(exist_ok=True)
    for old in WORDS.glob("*.txt"):
        old.unlink()
    for (name, _), text in zip(pages, browser_texts(pages)):
        word_file(name).write_text("".join(w + "\n" for w in words(text)), encoding="utf-8")
    print("browser_text: saved the words of %d pages in %s" % (len(pages), WORDS))
    return 0


def wiki_titles():
    titles = {}
    for folder in [SEEDED_WIKI_PAGES, OWN_WIKI_PAGES]:
        for path in sorted(folder.rglob("*.wiki")):
            titles[path.stem] = path
    return titles


def parse_html(url, title):
    query = urllib.parse.urlencode({"action": "parse", "page": title, "prop": "text",
                                    "format": "json", "formatversion": "2"})
    with urllib.request.urlopen(url + "/api.php?" + query, timeout=60) as answer:
        parsed = json.load(answer)
    return parsed.get("parse", {}).get("text")


def record(args):
    seed = ROOT / "scripts" / "wiki" / "seed-wiki"
    for path in sorted(OWN_WIKI_PAGES.glob("*.wiki")):
        with path.open("rb") as wikitext:
            subprocess.run([str(seed), "edit", path.stem, "--dir", args.dir], stdin=wikitext,
                           check=True)
    PAGES.mkdir(exist_ok=True)
    for old in PAGES.glob("wiki-*.html"):
        old.unlink()
    count = 0
    for title in wiki_titles():
        text = parse_html(args.url, title)
        if text is None:
            print("browser_text: %s: no page" % title)
            continue
        name = "wiki-" + re.sub(r"[^A-Za-z0-9]+", "-", title).strip("-")
        (PAGES / (name + ".html")).write_text(text, encoding="utf-8")
        count += 1
    print("browser_text: recorded %d pages in %s" % (count, PAGES))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    check_command = commands.add_parser("check")
    check_command.add_argument("--page-text", required=True)
    check_command.set_defaults(run=check)
    commands.add_parser("save").set_defaults(run=save)
    record_command = commands.add_parser("record")
    record_command.add_argument("url")
    record_command.add_argument("--dir", required=True)
    record_command.set_defaults(run=record)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
