// The HTML converter without the choice of the page's <article> or <main>:
// html_to_text's last step, declared apart for the module's tests.
// Module-internal.
#ifndef VORNIK_SRC_HTML_CONVERTER_H_
#define VORNIK_SRC_HTML_CONVERTER_H_

#include <string>
#include <string_view>

namespace vornik {

// The text of the whole input, converted and tidied as html_to_text's is.
// Any input is accepted; nothing fails. The input is borrowed for the call.
std::string convert_html(std::string_view html);

}  // namespace vornik

#endif  // VORNIK_SRC_HTML_CONVERTER_H_
