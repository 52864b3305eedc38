// The one HTTP client of a run, and the JSON GET every reader uses: the
// program's WikiRequests (wiki_requests.h).
//
// Transport: libcurl, one easy handle reused for every request (keep-alive),
// HTTP/1.1 only. Redirects are followed here, not by libcurl, so that neither
// Authorization nor Cookie ever goes out on a redirected request. TLS trusts
// only the root certificates of the configuration; the program passes the
// built-in set with the certificates of `ca_file` after it, tests may pass a
// test CA. The client never reads the
// environment: the program chooses the proxy once, in its set-up, and hands
// it over in the configuration.
#ifndef VORNIK_SRC_HTTP_HTTP_CLIENT_H_
#define VORNIK_SRC_HTTP_HTTP_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json_value.h"
#include "base/result.h"
#include "src/http/proxy_settings.h"
#include "src/http/request_failure.h"
#include "src/http/retry.h"
#include "src/http/wiki_requests.h"

namespace vornik {

// The whole of one request, redirects included.
inline constexpr std::chrono::milliseconds REQUEST_TIME_LIMIT{60000};
// The pause from the end of one request to the start of the next, so that a
// run never hammers a wiki.
inline constexpr std::chrono::milliseconds REQUEST_GAP{200};
// How much of an error answer a failure quotes.
inline constexpr std::size_t ERROR_BODY_CHARS = 200;
// How much of what failed the note of a wait quotes (a wiki's own words
// can be long).
inline constexpr std::size_t NOTE_WHAT_CHARS = 300;
// The largest storage of an answer's body a client keeps for the next
// answer: a listing answer's, not an answer as large as MAX_BODY_BYTES.
inline constexpr std::size_t LARGEST_KEPT_BODY = 1048576;

// Sleeps for the time given, or less when a signal or a closed standard
// output ends the run meanwhile (base/os/run_stop.h): how the program waits
// before asking again.
void sleep_for_seconds(std::chrono::seconds wait);

// Timing of a client. The program always uses the defaults; tests and
// benchmarks shorten them through the configuration (never through a
// setting).
struct ClientTimings {
  std::chrono::milliseconds request_gap = REQUEST_GAP;
  std::chrono::milliseconds time_limit = REQUEST_TIME_LIMIT;
  // The machine's own clock, against which a reader checks the clock a wiki
  // tells before trusting it, and a Retry-After is read when its answer has
  // no Date; tests set the machine's time of their fakes.
  std::function<std::chrono::system_clock::time_point()> machine_clock =
      &std::chrono::system_clock::now;
  // How the client waits before asking a request again: tests pass their
  // own, so that an outage of minutes takes none.
  std::function<void(std::chrono::seconds)> pause = sleep_for_seconds;
  // The monotonic clock that bounds the waits of one request (the lag, the
  // first answer's window); tests pass one that moves with their fakes.
  std::function<std::chrono::steady_clock::time_point()> monotonic_clock =
      &std::chrono::steady_clock::now;
};

// Where the client's notes go: one line of text each, without the program's
// prefix, already redacted as failure texts are. The main flow prints them.
using NoteSink = std::function<void(std::string_view note)>;

class HttpClient;

// Called before each try of a request (the first and each one asked
// again), after the pacing wait: the main flow's progress notes hang here.
using RequestHook = std::function<void(const HttpClient& client)>;

// Everything a client is set up from. A plain value: the program builds it
// once, from its settings and the proxy its set-up read from the environment
// (build_http_client); tests and benchmarks build their own.
struct HttpClientConfig {
  // The token setting; absent or empty for none. The client derives the
  // Authorization value from it (credentials.h) and the forms failure texts
  // never show (credentials.h).
  std::optional<std::string> token;
  // The user-agent setting; DEFAULT_USER_AGENT (credentials.h) when absent
  // or blank.
  std::optional<std::string> user_agent;
  // PEM text of the only trusted root authorities ("" trusts none).
  // Borrowed until the constructor returns; the client keeps its own copy.
  std::string_view root_certificates;
  // Direct connections unless set.
  ProxySettings proxy;
  ClientTimings timings;
  // Extra tries of a request after a failure that may pass (retry.h): 0
  // asks nothing again.
  int retries = 0;
  // Where the note of each wait goes; null drops them.
  NoteSink notes{};
  // Null for none.
  RequestHook before_request{};
};

class HttpTransport;  // libcurl state; defined in src/http/http_transport.h

class HttpClient : public WikiRequests {
 public:
  // Builds the request headers once, since they never change during a run.
  // Cannot fail short of memory exhaustion: a token or user agent unfit for
  // a header, or a transfer library that failed to start, makes every
  // request fail instead, before anything is sent.
  explicit HttpClient(HttpClientConfig config);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // get_json_answer.
  Result<JsonAnswer, RequestFailure> get(std::string_view address) override;
  const std::optional<std::string>& authorization() const override { return authorization_; }
  const std::vector<std::string>& secret_forms() const override { return secret_forms_; }
  const ClientTimings& timings() const { return timings_; }
  // ClientTimings::machine_clock.
  std::chrono::system_clock::time_point machine_time() const override {
    return timings_.machine_clock();
  }

  // The pacing of requests: no request starts before next_request_at(),
  // REQUEST_GAP (the configured gap) after the previous one ended.
  std::chrono::steady_clock::time_point next_request_at() const { return next_request_at_; }
  // Sleeps until the next request may start.
  void wait_for_turn() const;
  // Starts the gap after a request that has just ended, failed or not.
  void end_turn();

  // Owned by the client; valid as long as it lives.
  HttpTransport& transport() { return *transport_; }

  int retries() const { return retries_; }
  const RequestRules& rules() const { return rules_; }
  void set_rules(RequestRules rules) override { rules_ = std::move(rules); }
  // Passes a note to the sink, if there is one.
  void note(std::string_view text) const override;

  // Tries made so far (every one that went out), and how many of them
  // asked a request again.
  long requests_made() const { return requests_made_; }
  long requests_repeated() const { return requests_repeated_; }
  void count_try(bool repeated);
  void run_request_hook() const;

  ReadPosition& position() override { return position_; }
  const ReadPosition& position() const { return position_; }
  bool first_redirect_note() override { return !std::exchange(redirect_noted_, true); }

  // Where the next answer's body is written (HttpTransport::get): the
  // storage of the last body read, handed back once it has been read, so
  // that a run does not grow a new body on the heap for every answer. A
  // storage larger than LARGEST_KEPT_BODY is let go rather than kept for
  // the rest of the run.
  std::string take_body_storage() { return std::move(body_storage_); }
  void keep_body_storage(std::string storage);

 private:
  std::chrono::steady_clock::time_point next_request_at_;
  std::optional<std::string> authorization_;
  std::vector<std::string> secret_forms_;
  ClientTimings timings_;
  int retries_ = 0;
  NoteSink notes_;
  RequestHook before_request_;
  long requests_made_ = 0;
  long requests_repeated_ = 0;
  ReadPosition position_;
  bool redirect_noted_ = false;
  std::string body_storage_;
  RequestRules rules_;
  std::unique_ptr<HttpTransport> transport_;
};

// What the client of a run is made from: the run file's settings, as the
// program read and checked them, and the proxy it chose
// (proxy_from_environment, read once in its set-up).
struct ClientSettings {
  std::optional<std::string> token{};
  std::optional<std::string> user_agent{};
  // PEM text of the certificates of `ca_file`, trusted besides the built-in
  // roots; "" for none.
  std::string extra_certificates{};
  ProxySettings proxy{};
  int retries = DEFAULT_RETRIES;
  NoteSink notes{};
  RequestHook before_request{};
};

// The client of a run: the built-in root certificates (and the extra ones
// after them), default timings. Cannot fail; borrows `settings` for the
// call only.
HttpClient build_http_client(const ClientSettings& settings);

// GET `address` (its query already encoded, the rules' parameters added)
// and read the answer as JSON. Waits for the client's turn first and ends
// it afterwards, also after a failure. A failure that may pass (a transfer
// failure the transport says may, an answer the rules' check names) is
// asked again up to the client's `retries` times, after the wait the answer
// asks with Retry-After (one of 0 s or in the past counts as none) or else
// the doubling wait, each wait noted (the address, what failed, the wait,
// and the retry it leads to); a lag answer is asked again without counting
// (also when `retries` is 0: the wiki was asked to say when it lags), after
// at least SHORTEST_LAG_WAIT, for at most LONGEST_LAG. Until anything has
// answered a request of the client, a refused connection or a request
// without an answer is asked again only as retry.h bounds it. When
// the tries or the lag run out, the last answer is the outcome as it would
// have been without asking again (a transient answer that read as JSON is
// returned as it is, for the reader to judge). A Retry-After longer than
// LONGEST_RETRY_WAIT ends the request at once, its failure carrying the
// wait the wiki asked for (RequestFailure::later). A signal or a closed
// standard output (base/os/run_stop.h) ends the request at once, in a wait
// or in the transfer, as a transfer failure whose description is the
// reason.
//
// Fails with what happened (request_failure.h), never with a finished
// text: no answer (transfer), an error status, an answer that is not UTF-8,
// not JSON, or a web page. A client with a credential takes no answer that
// came after a redirect, whatever its status (credentialed_redirect): the
// credential stayed behind, and an anonymous answer may leave out what only
// the credential may read. Both arguments are borrowed for the call only.
Result<JsonAnswer, RequestFailure> get_json_answer(HttpClient& client, std::string_view address);

// How the client reads an answer that came back, for a run with `client`'s
// credential: as JSON, or as the failure it is (an answer after a redirect
// in a run with a credential, not UTF-8, an error status with its excerpt,
// a web page, not JSON), as get_json_answer fails. Pure: an in-process
// WikiRequests of the tests reads its answers with it too.
Result<JsonAnswer, RequestFailure> read_json_answer(const WikiRequests& client,
                                                    std::string_view address,
                                                    const TransportAnswer& answer);

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (upper-case hex).
std::string encode_query_value(std::string_view value);

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_HTTP_CLIENT_H_
