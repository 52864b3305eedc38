// Prints the page text vornik makes of each HTML file named on the command
// line, each followed by a NUL byte, for the comparison with a browser's
// rendered text (browser_text_test.py).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "src/html/html_to_text.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "page_text: cannot read %s\n", argv[i]);
      return 1;
    }
    std::ostringstream html;
    html << in.rdbuf();
    std::cout << vornik::html_to_text(html.str()) << '\0';
  }
  return std::cout.good() ? 0 : 1;
}
