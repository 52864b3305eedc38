#include "src/http/credentials.h"

#include "base/text/ascii.h"
#include "base/text/printable.h"
#include "base/text/utf8.h"
#include "src/http/http_client.h"

namespace vornik {
namespace {

// Which ASCII characters a JSON writer writes as \u00XX: none (the usual),
// those HTML gives a meaning to (PHP's JSON_HEX_* flags, Go's encoder), or
// every one that is not a letter or digit.
enum class AsciiEscapes { none, html, punctuation };

// How a JSON writer shows a string's content: `"` and `\` escaped always, "/"
// escaped when `slash` (PHP's json_encode does so by default), characters
// above ASCII as \uXXXX (surrogate pairs beyond U+FFFF) when `unicode`, the
// ASCII characters `ascii` names as \u00XX, in upper-case hex when
// `upper_hex`.
struct JsonStyle {
  bool slash;
  bool unicode;
  AsciiEscapes ascii;
  bool upper_hex;
};

void append_u_escape(std::string& out, char32_t unit, bool upper_hex) {
  static constexpr char LOWER[] = "0123456789abcdef";
  static constexpr char UPPER[] = "0123456789ABCDEF";
  const char* digits = upper_hex ? UPPER : LOWER;
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 15];
}

bool escapes_ascii(char c, AsciiEscapes ascii) {
  switch (ascii) {
    case AsciiEscapes::none: return false;
    case AsciiEscapes::html: return c == '<' || c == '>' || c == '&' || c == '\'' || c == '"';
    case AsciiEscapes::punctuation: return !is_ascii_alphanumeric(c);
  }
  return false;
}

std::string json_form(std::string_view text, JsonStyle style) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    char32_t code = 0;
    std::size_t length = decode_utf8_at(text, i, code);
    if (length > 1 && style.unicode) {
      if (code > 0xFFFF) {
        char32_t v = code - 0x10000;
        append_u_escape(out, 0xD800 + (v >> 10), style.upper_hex);
        append_u_escape(out, 0xDC00 + (v & 0x3FF), style.upper_hex);
      } else {
        append_u_escape(out, code, style.upper_hex);
      }
      i += length;
      continue;
    }
    if (length == 1 && escapes_ascii(c, style.ascii)) {
      append_u_escape(out, static_cast<unsigned char>(c), style.upper_hex);
    } else {
      if (c == '"' || c == '\\' || (c == '/' && style.slash)) out += '\\';
      out += c;
    }
    ++i;
  }
  return out;
}

// The text percent-encoded as a query value is (every byte but A-Z a-z 0-9
// - . _ ~), with upper- or lower-case hex, and a space as "+" when `plus`
// (as forms are encoded): a wiki that echoes the request's address, or a
// form field, shows the credential this way.
std::string percent_form(std::string_view text, bool upper_hex, bool plus) {
  std::string encoded = encode_query_value(text);
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out += encoded[i];
    } else if (plus && encoded.compare(i, 3, "%20") == 0) {
      out += '+';
      i += 2;
    } else {
      out += '%';
      out += upper_hex ? encoded[i + 1] : to_ascii_lower(encoded[i + 1]);
      out += upper_hex ? encoded[i + 2] : to_ascii_lower(encoded[i + 2]);
      i += 2;
    }
  }
  return out;
}

// The entities an HTML writer puts for the quotes, beside &amp; &lt; &gt;:
// PHP's htmlspecialchars (&#039;), Python's html.escape (&#x27;) and Go's
// html.EscapeString (&#34; &#39;).
struct HtmlStyle {
  std::string_view quote;
  std::string_view apostrophe;
};

std::string html_form(std::string_view text, HtmlStyle style) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += style.quote; break;
      case '\'': out += style.apostrophe; break;
      default: out += c;
    }
  }
  return out;
}

void add_form(std::vector<std::string>& forms, std::string form) {
  if (form.empty()) return;
  for (const std::string& known : forms) {
    if (known == form) return;
  }
  forms.push_back(std::move(form));
}

// Base64 without its "=" filling.
std::string unpadded(std::string text) {
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

// Base64 in the URL-safe alphabet: "-" and "_" for "+" and "/".
std::string url_safe(std::string text) {
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

void add_base64_forms(std::vector<std::string>& forms, std::string_view bytes) {
  std::string standard = encode_base64(bytes);
  add_form(forms, standard);
  add_form(forms, unpadded(standard));
  add_form(forms, url_safe(standard));
  add_form(forms, unpadded(url_safe(standard)));
}

// The secrets themselves, before any encoding a wiki or a proxy may give
// them.
std::vector<std::string> plain_secrets(const std::optional<std::string>& token,
                                       const ProxySettings& proxy) {
  std::vector<std::string> secrets;
  if (token && !token->empty()) {
    secrets.push_back(*token);
    std::size_t colon = token->find(':');
    if (colon != std::string::npos) {
      add_base64_forms(secrets, *token);
      add_form(secrets, token->substr(colon + 1));
    }
  }
  if (std::optional<ProxyLogin> login = proxy_login(proxy)) {
    add_base64_forms(secrets, login->user + ":" + login->password);
    add_form(secrets, login->user + ":" + login->password);
    add_form(secrets, login->password);
    add_form(secrets, login->password_as_written);
    add_form(secrets, login->user);
    add_form(secrets, login->user_as_written);
  }
  return secrets;
}

}  // namespace

std::vector<std::string> secret_forms(const std::optional<std::string>& token,
                                      const ProxySettings& proxy) {
  std::vector<std::string> forms = plain_secrets(token, proxy);
  std::size_t plain = forms.size();
  for (std::size_t i = 0; i < plain; ++i) {
    std::string form = forms[i];
    for (bool plus : {false, true}) {
      add_form(forms, percent_form(form, /*upper_hex=*/true, plus));
      add_form(forms, percent_form(form, /*upper_hex=*/false, plus));
    }
    for (HtmlStyle style : {HtmlStyle{"&quot;", "&#039;"}, HtmlStyle{"&quot;", "&#x27;"},
                            HtmlStyle{"&#34;", "&#39;"}}) {
      add_form(forms, html_form(form, style));
    }
    for (bool slash : {true, false}) {
      for (bool unicode : {false, true}) {
        for (AsciiEscapes ascii :
             {AsciiEscapes::none, AsciiEscapes::html, AsciiEscapes::punctuation}) {
          for (bool upper_hex : {false, true}) {
            add_form(forms, json_form(form, {slash, unicode, ascii, upper_hex}));
          }
        }
      }
    }
  }
  // A text escaped before its redaction shows the forms as escaped.
  std::size_t unescaped = forms.size();
  for (std::size_t i = 0; i < unescaped; ++i) {
    std::string form = forms[i];
    add_form(forms, escape_for_print(form));
    std::string quoted = quote_for_print(form);
    add_form(forms, quoted.substr(1, quoted.size() - 2));
  }
  return forms;
}

std::string encode_base64(std::string_view bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                 static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += ALPHABET[n >> 18 & 63];
    out += ALPHABET[n >> 12 & 63];
    out += ALPHABET[n >> 6 & 63];
    out += ALPHABET[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += ALPHABET[n >> 18 & 63];
    out += ALPHABET[n >> 12 & 63];
    out += rest == 2 ? ALPHABET[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> authorization_for_token(const std::optional<std::string>& token) {
  if (!token || token->empty()) return std::nullopt;
  if (token->find(':') != std::string::npos) {
    return "Basic " + encode_base64(*token);
  }
  return "Bearer " + *token;
}

std::string user_agent_for_setting(const std::optional<std::string>& setting) {
  if (setting) {
    std::string_view trimmed = trim_white_space(*setting);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::string(DEFAULT_USER_AGENT);
}

bool is_valid_header_value(std::string_view value) {
  for (char c : value) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7f) return false;
  }
  return true;
}

}  // namespace vornik
