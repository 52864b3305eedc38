/*
 * Turns the token and user agent settings into header values, and lists the spellings in which the
 * token and the proxy login can appear. Both sides use encode_base64, so the value sent after
 * "Basic " is also among the forms secret_forms returns.
 */
#include "src/http/credentials.h"

#include "base/text/utf8.h"

namespace vornik {
namespace {

// Keeps the list free of empty strings, which would match at any place in a text, and of
// duplicates.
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

// The Base64 of `bytes` as it stands inside the Base64 of a longer text
// that holds them at any place: the groups of four characters that encode
// only bytes of theirs, for each of the three places a group can start at.
// What is left at either end encodes at most two of their bytes.
void add_base64_cores(std::vector<std::string>& forms, std::string_view bytes) {
  for (std::size_t skip = 0; skip < 3 && skip < bytes.size(); ++skip) {
    // Rounded down to whole groups of three, so a core has no filling. "hello" gives "aGVs" (hel),
    // "ZWxs" (ell) and "bGxv" (llo); fewer than three bytes give none.
    std::size_t whole = (bytes.size() - skip) / 3 * 3;
    if (whole == 0) continue;
    std::string core = encode_base64(bytes.substr(skip, whole));
    add_form(forms, core);
    add_form(forms, url_safe(core));
  }
}

void add_base64_forms(std::vector<std::string>& forms, std::string_view bytes) {
  std::string standard = encode_base64(bytes);
  add_form(forms, standard);
  add_form(forms, unpadded(standard));
  add_form(forms, url_safe(standard));
  add_form(forms, unpadded(url_safe(standard)));
  add_base64_cores(forms, bytes);
}

}  // namespace

std::vector<std::string> secret_forms(const std::optional<std::string>& token,
                                      const ProxySettings& proxy) {
  std::vector<std::string> secrets;
  if (token && !token->empty()) {
    secrets.push_back(*token);
    std::size_t colon = token->find(':');
    // A token with a colon is sent as a user and password pair, so the password is listed alone
    // too.
    if (colon != std::string::npos) add_form(secrets, token->substr(colon + 1));
  }
  if (std::optional<ProxyLogin> login = proxy_login(proxy)) {
    add_form(secrets, login->user + ":" + login->password);
    add_form(secrets, login->password);
    add_form(secrets, login->password_as_written);
    add_form(secrets, login->user);
    add_form(secrets, login->user_as_written);
  }
  // Fixed before the loop appends, so that Base64 forms are not themselves encoded again.
  std::size_t plain = secrets.size();
  for (std::size_t i = 0; i < plain; ++i) {
    // A copy, because appending to secrets may move its strings while the forms are being built.
    std::string secret = secrets[i];
    add_base64_forms(secrets, secret);
  }
  return secrets;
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
    // The missing bytes count as zero: "hi" becomes 0x686900, whose first three digits are "aGk",
    // and one "=" completes the group.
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
  // The colon decides the scheme: "user:pass" is sent as Basic, a token without one as Bearer,
  // unencoded.
  if (token->find(':') != std::string::npos) {
    return "Basic " + encode_base64(*token);
  }
  return "Bearer " + *token;
}

std::string user_agent_for_setting(const std::optional<std::string>& setting) {
  if (setting) {
    // A setting of only white space counts as unset and gives the default.
    std::string_view trimmed = trim_white_space(*setting);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::string(DEFAULT_USER_AGENT);
}

bool is_valid_header_value(std::string_view value) {
  for (char c : value) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters; here they pass. Line breaks, which would end the header early, are
    // refused.
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7f) return false;
  }
  return true;
}

}  // namespace vornik
