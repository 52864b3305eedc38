#include "src/reader/request_failure_text.h"

#include <utility>

#include "base/text/printable.h"

namespace vornik {
namespace {

std::string_view before_query(std::string_view address) {
  return address.substr(0, address.find('?'));
}

// The text as the content of a TOML basic string, ready to paste between
// the quotes of `url = "…"`.
std::string toml_string_content(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::optional<std::string> url_for(const WikiAdvice& advice, std::string_view final_address) {
  if (advice.url_for == nullptr) return std::nullopt;
  return advice.url_for(final_address);
}

// "the request was redirected to {where}{why}: {what to write}", where is
// the wiki's `url` when the address is its API's.
FailureText describe_redirect(std::string_view final_address, const WikiAdvice& advice,
                              std::string_view why) {
  std::optional<std::string> wiki = url_for(advice, final_address);
  std::string clause = "the request was redirected to " +
                       std::string(wiki ? *wiki : before_query(final_address)) + std::string(why) +
                       ": ";
  if (wiki) return clause + "write `url = \"" + toml_string_content(*wiki) + "\"`";
  return clause + "write as `url` the address the wiki answers at";
}

FailureText no_credential_after_redirect() {
  return ", and vornik sends no credential after a redirect";
}

FailureText credential_left_behind() {
  return ", where it went without the credential of `token`; a run with a credential reads no "
         "answer given without it";
}

// A TLS request to a port that answered without it: most likely the wiki
// serves plain HTTP there.
FailureText describe_port_without_tls() {
  return "the port answered without TLS; if the wiki is served over plain HTTP, write `url` "
         "with http://";
}

// A certificate chain that leads to no authority vornik trusts: `ca_file`
// adds one.
FailureText describe_unknown_authority() {
  return "the certificate is not from an authority vornik trusts: if the wiki's certificate "
         "comes from a company authority or is self-signed, set `ca_file` to the PEM file of "
         "that authority or certificate";
}

// Where every kind's API stands, as tell_api_places last told.
FailureText& api_places() {
  static FailureText places;
  return places;
}

// For a web page answered where JSON was expected: `kind` and `url`, with
// where every kind's API stands, and the credential when one was sent (a
// login page).
FailureText describe_page_answer(bool credential_sent) {
  std::string clause = "check that `kind` is the wiki's kind and `url` the address of its API";
  if (!api_places().empty()) clause += " (" + api_places() + ")";
  if (credential_sent) {
    clause +=
        ", or whether the wiki refused the credential of `token` and "
        "showed a login page";
  }
  return clause;
}

// What to do about an error status, where the status alone misleads: a
// refusal of a request that went without its credential after a redirect,
// or a 404 of the API.
std::optional<FailureText> status_remedy(const RequestFailure& failure, const WikiAdvice& advice) {
  if ((failure.status == 401 || failure.status == 403) && failure.redirected_to) {
    return describe_refused_redirect(*failure.redirected_to, advice);
  }
  if (failure.status == 404 && advice.missing_api != nullptr) return advice.missing_api(failure);
  return std::nullopt;
}

// "{status} {excerpt}", and " — {remedy}" when there is one. An empty
// excerpt leaves no blank behind. A 404 says what to do first: its remedy,
// not the answer, is what the user needs to read.
FailureText describe_status(const RequestFailure& failure, const WikiAdvice& advice) {
  std::string text = std::to_string(failure.status);
  std::optional<FailureText> remedy = status_remedy(failure, advice);
  if (remedy && failure.status == 404) {
    text += " \xE2\x80\x94 " + escape_for_print(*remedy);
    if (!failure.excerpt.empty()) text += " \xE2\x80\x94 the answer begins: " + failure.excerpt;
    return text;
  }
  if (!failure.excerpt.empty()) text += " " + failure.excerpt;
  if (remedy) text += " \xE2\x80\x94 " + escape_for_print(*remedy);
  return text;
}

FailureText describe_what_happened(const RequestFailure& failure, const WikiAdvice& advice) {
  const std::string& address = failure.address;
  switch (failure.kind) {
    case RequestFailureKind::transfer:
    case RequestFailureKind::not_json:
    case RequestFailureKind::transient_answer: return address + ": " + failure.description;
    case RequestFailureKind::without_tls:
      return address + ": " + describe_port_without_tls() + " " + failure.description;
    case RequestFailureKind::unknown_authority:
      return address + ": " + failure.description + " \xE2\x80\x94 " +
             describe_unknown_authority() + failure.proxy_clause;
    case RequestFailureKind::error_status: return address + ": " + describe_status(failure, advice);
    case RequestFailureKind::not_utf8: return address + ": io: stream did not contain valid UTF-8";
    case RequestFailureKind::web_page:
      return address + " answered with a page rather than JSON: " +
             describe_page_answer(failure.credential_sent);
    case RequestFailureKind::credentialed_redirect:
      return address + ": " +
             escape_for_print(describe_redirect(failure.redirected_to.value_or(""), advice,
                                                credential_left_behind()));
    case RequestFailureKind::not_object:
      return address + ": the wiki's answer is not a JSON object";
  }
  return address;
}

// A wiki that asks to be left alone longer than a run waits: the run ends,
// and says when the wiki will take requests again.
FailureText come_back_later(const AskedWait& asked) {
  return " \xE2\x80\x94 the wiki asks to be asked again in " + std::to_string(asked.wait.count()) +
         " s, at " + utc_time_text(asked.at) + ", later than vornik waits (" +
         std::to_string(LONGEST_RETRY_WAIT.count()) + " s): run again after that time";
}

FailureText asked_twice() { return ", so every request of this run is asked twice"; }

}  // namespace

FailureText describe_redirected_url(std::string_view address, std::string_view final_address,
                                    const WikiAdvice& advice) {
  return std::string(before_query(address)) + ": " +
         describe_redirect(final_address, advice, asked_twice());
}

FailureText describe_refused_redirect(std::string_view final_address, const WikiAdvice& advice) {
  return describe_redirect(final_address, advice, no_credential_after_redirect());
}

void tell_api_places(FailureText places) { api_places() = std::move(places); }

Failure request_failure_text(const RequestFailure& failure, const WikiAdvice& advice) {
  std::string text = describe_what_happened(failure, advice);
  if (failure.later) text += come_back_later(*failure.later);
  return Failure{std::move(text)};
}

}  // namespace vornik
