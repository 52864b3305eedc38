#include "src/http/credentials.h"

#include "protocol/text/ascii.h"
#include "protocol/text/utf8.h"
#include "src/http/http_client.h"

namespace vornik {
namespace {

// The JSON string content of `text` as a JSON writer shows it: `"` and `\\`
// escaped, "/" escaped when `slash` (PHP's json_encode does so by default),
// and every character above ASCII written as \\uXXXX (surrogate pairs beyond
// U+FFFF) in lower- or upper-case hex when `unicode` is set.
struct JsonStyle {
  bool slash;
  bool unicode;
  bool upper_hex;
};

void append_u_escape(std::string& out, char32_t unit, bool upper_hex) {
  static constexpr char LOWER[] = "0123456789abcdef";
  static constexpr char UPPER[] = "0123456789ABCDEF";
  const char* digits = upper_hex ? UPPER : LOWER;
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 15];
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
    if (c == '"' || c == '\\' || (c == '/' && style.slash)) out += '\\';
    out += c;
    ++i;
  }
  return out;
}

// The text percent-encoded as a query value is (every byte but A-Z a-z 0-9
// - . _ ~), with upper- or lower-case hex: a wiki that echoes the request's
// address, or a form field, shows the credential this way.
std::string percent_form(std::string_view text, bool upper_hex) {
  std::string encoded = encode_query_value(text);
  if (!upper_hex) {
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '%') {
        encoded[i + 1] = to_ascii_lower(encoded[i + 1]);
        encoded[i + 2] = to_ascii_lower(encoded[i + 2]);
      }
    }
  }
  return encoded;
}

void add_form(std::vector<std::string>& forms, std::string form) {
  if (form.empty()) return;
  for (const std::string& known : forms) {
    if (known == form) return;
  }
  forms.push_back(std::move(form));
}

}  // namespace

std::vector<std::string> secret_forms(const std::optional<std::string>& token) {
  std::vector<std::string> forms;
  if (!token || token->empty()) return forms;
  forms.push_back(*token);
  std::size_t colon = token->find(':');
  if (colon != std::string::npos) {
    add_form(forms, encode_base64(*token));
    add_form(forms, token->substr(colon + 1));
  }
  std::size_t plain = forms.size();
  for (std::size_t i = 0; i < plain; ++i) {
    std::string form = forms[i];
    add_form(forms, percent_form(form, /*upper_hex=*/true));
    add_form(forms, percent_form(form, /*upper_hex=*/false));
    for (bool slash : {true, false}) {
      add_form(forms, json_form(form, {slash, false, false}));
      add_form(forms, json_form(form, {slash, true, false}));
      add_form(forms, json_form(form, {slash, true, true}));
    }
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
