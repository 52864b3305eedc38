// Asking again: which failures are asked again, how long the client waits,
// what it notes, and that it gives up with the text it would have given at
// once.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <vector>

#include "src/http/http_client.h"
#include "src/http/http_transport.h"
#include "src/http/retry.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"
#include "tests/support/transient_faults.h"

namespace vornik {
namespace {

using test::FakePause;
using test::Fault;
using test::get_json;
using test::HttpRequest;
using test::HttpResponse;
using test::json_response;
using test::TestServer;

// A client as the program has one (the statuses that pass, `retries`),
// with a pause that sleeps not, and its notes kept.
struct RetryingClient {
  FakePause pause;
  std::vector<std::string> notes;
  HttpClient client;

  explicit RetryingClient(int retries = DEFAULT_RETRIES,
                          std::chrono::milliseconds time_limit = std::chrono::milliseconds(5000))
      : client(test::test_client(
            {.time_limit = time_limit,
             .retries = retries,
             .pause = pause.pause(),
             .notes = [this](std::string_view note) { notes.emplace_back(note); }})) {
    client.set_rules(RequestRules{transient_status, ""});
  }
};

// Fails the first `failures` requests with `fault`, then answers {}.
test::Handler failing_first(int failures, std::function<HttpResponse()> fault) {
  auto count = std::make_shared<std::atomic<int>>(0);
  return [=](const HttpRequest&) {
    if (count->fetch_add(1) < failures) return fault();
    return json_response("{\"ok\":true}");
  };
}

TEST(HttpClientRetry, AsksAgainAfterEachFailureThatPasses) {
  for (Fault fault : test::http_faults()) {
    SCOPED_TRACE(test::fault_name(fault));
    TestServer server(failing_first(2, [=] { return test::fault_response(fault); }));
    RetryingClient retrying;
    Result<JsonValue, RequestFailure> answer =
        get_json(retrying.client, server.base_url() + "/api.php?q=1");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(retrying.pause.waits(), (std::vector<long>{2, 4}));
    ASSERT_EQ(retrying.notes.size(), 2u);
    EXPECT_TRUE(retrying.notes[1].starts_with(server.base_url() + "/api.php: "))
        << retrying.notes[1];
    EXPECT_TRUE(retrying.notes[1].ends_with("; asking again in 4 s (retry 2 of 8)"))
        << retrying.notes[1];
  }
}

TEST(HttpClientRetry, NotesTheAddressWhatFailedAndTheWait) {
  TestServer server(failing_first(1, [] { return test::fault_response(Fault::status_503); }));
  RetryingClient retrying;
  ASSERT_TRUE(get_json(retrying.client, server.base_url() + "/api.php?secret=1").ok());
  EXPECT_EQ(retrying.notes, std::vector<std::string>{server.base_url() +
                                                     "/api.php: status 503; asking again in 2 s "
                                                     "(retry 1 of 8)"});

  TestServer cut(failing_first(1, [] { return test::fault_response(Fault::reset); }));
  RetryingClient again;
  ASSERT_TRUE(get_json(again.client, cut.base_url() + "/api.php?secret=1").ok());
  EXPECT_EQ(again.notes,
            std::vector<std::string>{cut.base_url() +
                                     "/api.php: io: Connection reset by peer (os error 104); "
                                     "asking again in 2 s (retry 1 of 8)"});
}

// Connections refused and time limits pass too.
TEST(HttpClientRetry, TheTransportSaysWhichTransferFailuresPass) {
  std::string closed;
  {
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    closed = gone.base_url();
  }
  TestServer stalling([](const HttpRequest&) {
    HttpResponse stall;
    stall.raw = [](int fd) {
      test::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{");
      char buffer[64];
      while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
      return false;
    };
    return stall;
  });
  RetryingClient retrying(2, std::chrono::milliseconds(300));
  Result<JsonValue, RequestFailure> refused = get_json(retrying.client, closed + "/api.php");
  EXPECT_EQ(test::transfer_failure_of(refused), closed + "/api.php: " + test::refused_at(closed));
  Result<JsonValue, RequestFailure> stalled =
      get_json(retrying.client, stalling.base_url() + "/api.php");
  EXPECT_EQ(test::transfer_failure_of(stalled),
            stalling.base_url() + "/api.php: the answer did not end within 300 ms");
  EXPECT_EQ(stalling.requests().size(), 3u);
  EXPECT_EQ(retrying.pause.waits(), (std::vector<long>{2, 4, 2, 4}));
}

// A proxy whose tunnel to the wiki fails for the moment (502 to 504) passes;
// a proxy that refuses the tunnel does not.
TEST(HttpClientRetry, AsksAgainWhenTheProxyCannotReachTheWikiForNow) {
  for (int status : {502, 503, 504, 403}) {
    SCOPED_TRACE(status);
    TestServer proxy(failing_first(2, [=] { return json_response("", status); }));
    FakePause pause;
    HttpClient client = test::test_client(
        {.proxy = ProxySettings{proxy.base_url(), "", ""}, .retries = 1, .pause = pause.pause()});
    Result<JsonValue, RequestFailure> answer = get_json(client, "https://wiki.invalid/api.php");
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(test::transfer_failure_of(answer).starts_with(
        "https://wiki.invalid/api.php: CONNECT proxy failed: the proxy answered with status " +
        std::to_string(status)))
        << answer.error();
    ASSERT_GE(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    EXPECT_EQ(proxy.requests().size(), status == 403 ? 1u : 2u);
  }
}

// Everything that will not pass by waiting is never asked again, and fails
// as it always did.
TEST(HttpClientRetry, NeverAsksAgainAfterALastingFailure) {
  const std::string over(MAX_BODY_BYTES + 1, 'x');
  struct Case {
    const char* name;
    test::Handler handler;
    std::string facts;  // the start of test::facts_of
  };
  const std::vector<Case> cases = {
      {"400", [](const HttpRequest&) { return json_response("bad", 400); },
       "error_status; status 400; excerpt \"bad\""},
      {"401", [](const HttpRequest&) { return json_response("", 401); },
       "error_status; status 401"},
      {"404", [](const HttpRequest&) { return json_response("gone", 404); },
       "error_status; status 404; excerpt \"gone\""},
      {"410", [](const HttpRequest&) { return json_response("", 410); },
       "error_status; status 410"},
      {"501", [](const HttpRequest&) { return json_response("", 501); },
       "error_status; status 501"},
      {"a page", [](const HttpRequest&) { return json_response("<html>login</html>"); },
       "web_page; status 200"},
      {"JSON that does not read", [](const HttpRequest&) { return json_response("{\"a\":"); },
       "not_json; description \"EOF while parsing"},
      {"not UTF-8", [](const HttpRequest&) { return json_response("\"\xff\""); },
       "not_utf8; status 200"},
      {"too large", [&](const HttpRequest&) { return json_response(over); },
       "transfer; description \"the response body is larger than request limit: 8388608"},
      {"redirects without end",
       [](const HttpRequest&) {
         HttpResponse moved = json_response("", 302);
         moved.headers.emplace_back("Location", "/again");
         return moved;
       },
       "transfer; description \"too many redirects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(c.handler);
    RetryingClient retrying;
    Result<JsonValue, RequestFailure> answer =
        get_json(retrying.client, server.base_url() + "/api.php");
    ASSERT_FALSE(answer.ok());
    std::string address = server.base_url() + "/api.php";
    EXPECT_EQ(answer.error().address, address);
    EXPECT_TRUE(test::facts_of(answer.error()).starts_with(c.facts)) << answer.error();
    EXPECT_EQ(retrying.pause.waits(), std::vector<long>{});
    EXPECT_EQ(retrying.notes, std::vector<std::string>{});
  }
  RetryingClient retrying;
  EXPECT_EQ(
      test::transfer_failure_of(get_json(retrying.client, "http://no-such-host.invalid/api.php")),
      "http://no-such-host.invalid/api.php: host not found");
  EXPECT_EQ(retrying.pause.waits(), std::vector<long>{});
}

// `retries` bounds the extra tries; the failure is then that of the last
// answer, exactly as without asking again. "0" asks nothing again.
TEST(HttpClientRetry, GivesUpAfterItsRetriesWithTheSameFailure) {
  TestServer server([](const HttpRequest&) { return json_response("<html>down</html>", 503); });
  const std::string failure = "error_status; status 503; excerpt \"<html>down</html>\"";
  for (int retries : {0, 1, 3, 10}) {
    SCOPED_TRACE(retries);
    std::size_t before = server.requests().size();
    RetryingClient retrying(retries);
    EXPECT_EQ(test::facts_of(get_json(retrying.client, server.base_url() + "/api.php").error()),
              failure);
    EXPECT_EQ(server.requests().size() - before, static_cast<std::size_t>(retries + 1));
    EXPECT_EQ(retrying.notes.size(), static_cast<std::size_t>(retries));
  }
  RetryingClient ten(10);
  ASSERT_FALSE(get_json(ten.client, server.base_url() + "/api.php").ok());
  EXPECT_EQ(ten.pause.waits(), (std::vector<long>{2, 4, 8, 16, 32, 64, 120, 120, 120, 120}));
}

// A wiki down for three minutes (refusing, then answering 503 while it
// starts): the defaults wait 2+4+…+120 s and the request goes through.
TEST(HttpClientRetry, TheDefaultsRideOutAnOutageOfThreeMinutes) {
  FakePause pause;
  std::vector<std::string> notes;
  HttpClient client = test::test_client(
      {.retries = DEFAULT_RETRIES, .pause = pause.pause(), .notes = [&](std::string_view note) {
         notes.emplace_back(note);
       }});
  client.set_rules(RequestRules{transient_status, ""});
  TestServer server([&](const HttpRequest&) {
    std::chrono::seconds now = pause.passed();
    if (now < std::chrono::seconds(100)) return test::fault_response(Fault::reset);
    if (now < std::chrono::seconds(180)) return test::fault_response(Fault::status_503);
    return json_response("{}");
  });
  Result<JsonValue, RequestFailure> answer = get_json(client, server.base_url() + "/api.php");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(pause.waits(), (std::vector<long>{2, 4, 8, 16, 32, 64, 120}));
  EXPECT_EQ(notes.size(), 7u);
}

TEST(HttpClientRetry, WaitsAsRetryAfterSays) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    long wait;
  };
  const std::vector<Case> cases = {
      {"seconds", {{"Retry-After", "17"}}, 17},
      {"an HTTP date, from the answer's Date",
       {{"Date", "Thu, 17 Dec 2026 21:00:00 GMT"},
        {"Retry-After", "Thu, 17 Dec 2026 21:01:30 GMT"}},
       90},
      {"the longest wait", {{"Retry-After", "120"}}, 120},
      {"unreadable: the doubling wait", {{"Retry-After", "later"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(failing_first(1, [&] {
      HttpResponse busy = json_response("", 429);
      for (const auto& header : c.headers) busy.headers.push_back(header);
      return busy;
    }));
    RetryingClient retrying;
    ASSERT_TRUE(get_json(retrying.client, server.base_url() + "/api.php").ok());
    EXPECT_EQ(retrying.pause.waits(), std::vector<long>{c.wait});
  }
}

// Longer than the client waits: the run ends at once, saying when the wiki
// asked to be asked again.
TEST(HttpClientRetry, EndsWhenTheWikiAsksForALongerWait) {
  for (const char* retry_after : {"121", "Thu, 17 Dec 2026 21:02:01 GMT"}) {
    SCOPED_TRACE(retry_after);
    TestServer server([&](const HttpRequest&) {
      HttpResponse busy = json_response("Slow down", 429);
      busy.headers.emplace_back("Date", "Thu, 17 Dec 2026 21:00:00 GMT");
      busy.headers.emplace_back("Retry-After", retry_after);
      return busy;
    });
    RetryingClient retrying;
    Result<JsonValue, RequestFailure> answer =
        get_json(retrying.client, server.base_url() + "/api.php?x");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(test::facts_of(answer.error()),
              "error_status; status 429; excerpt \"Slow down\"; later by 121 s");
    EXPECT_EQ(utc_time_text(answer.error().later->at), "2026-12-17T21:02:01Z");
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

// A lag answer is waited for as it asks, without counting against
// `retries`, for at most LONGEST_LAG; then the answer is the outcome.
TEST(HttpClientRetry, WaitsOutLagWithoutCountingIt) {
  auto lagging = [](int answers) {
    return failing_first(answers, [] {
      HttpResponse lag = json_response(R"({"error":{"code":"maxlag"}})");
      lag.headers.emplace_back("Retry-After", "60");
      return lag;
    });
  };
  auto lag_check = [](const TransportAnswer&, const JsonValue* json) -> std::optional<Transient> {
    if (json != nullptr && json->is_object() && json->if_object()->size() == 1) {
      return Transient{"lag", true, std::chrono::seconds(5)};
    }
    return std::nullopt;
  };
  TestServer server(lagging(15));
  RetryingClient retrying(1);
  retrying.client.set_rules(RequestRules{lag_check, ""});
  Result<JsonValue, RequestFailure> answer =
      get_json(retrying.client, server.base_url() + "/api.php");
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->if_object()->size(), 1u);  // {"ok":true}
  EXPECT_EQ(retrying.pause.waits(), std::vector<long>(15, 60));
  EXPECT_EQ(retrying.notes.back(),
            server.base_url() +
                "/api.php: lag; asking again in 60 s (the wiki's replicas lag: 900 s of at most "
                "900 s waited)");

  TestServer longer(lagging(16));
  RetryingClient patient(1);
  patient.client.set_rules(RequestRules{lag_check, ""});
  Result<JsonValue, RequestFailure> lagged =
      get_json(patient.client, longer.base_url() + "/api.php");
  ASSERT_TRUE(lagged.ok());
  EXPECT_EQ(lagged->if_object()->front().name, "error");  // the 16th lag answer itself
  EXPECT_EQ(patient.pause.waits().size(), 15u);

  // Lag is waited for even when nothing else is asked again.
  TestServer briefly(lagging(2));
  RetryingClient no_retries(0);
  no_retries.client.set_rules(
      RequestRules{[](const TransportAnswer&, const JsonValue* json) -> std::optional<Transient> {
                     if (json != nullptr && json->find("error") != nullptr) {
                       return Transient{"lag", true, std::chrono::seconds(5)};
                     }
                     return std::nullopt;
                   },
                   ""});
  Result<JsonValue, RequestFailure> waited =
      get_json(no_retries.client, briefly.base_url() + "/api.php");
  ASSERT_TRUE(waited.ok());
  EXPECT_EQ(waited->if_object()->size(), 1u);  // {"ok":true}
  EXPECT_EQ(no_retries.pause.waits(), std::vector<long>(2, 60));
}

// A lag answer waits at least the 5 s MediaWiki itself asks for; a
// Retry-After of 0 or in the past is no wait asked: lag waits the 5 s, any
// other failure its own step.
TEST(HttpClientRetry, WaitsAtLeastTheLagFloorAndTheStepForAZeroRetryAfter) {
  struct Case {
    const char* name;
    bool lag;
    std::vector<std::pair<std::string, std::string>> headers;
    long wait;
  };
  const std::vector<Case> cases = {
      {"lag, 0 s", true, {{"Retry-After", "0"}}, 5},
      {"lag, a date in the past",
       true,
       {{"Date", "Thu, 17 Dec 2026 21:00:00 GMT"},
        {"Retry-After", "Thu, 17 Dec 2026 20:00:00 GMT"}},
       5},
      {"lag, 2 s", true, {{"Retry-After", "2"}}, 5},
      {"lag, 7 s", true, {{"Retry-After", "7"}}, 7},
      {"lag, none", true, {}, 5},
      {"429, 0 s", false, {{"Retry-After", "0"}}, 2},
      {"429, a date in the past",
       false,
       {{"Date", "Thu, 17 Dec 2026 21:00:00 GMT"},
        {"Retry-After", "Thu, 17 Dec 2026 20:00:00 GMT"}},
       2},
  };
  auto lag_check = [](const TransportAnswer& answer,
                      const JsonValue* json) -> std::optional<Transient> {
    if (json != nullptr && json->find("error") != nullptr) return Transient{"lag", true};
    return transient_status(answer, json);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(failing_first(1, [&] {
      HttpResponse busy =
          c.lag ? json_response(R"({"error":{"code":"maxlag"}})") : json_response("", 429);
      for (const auto& header : c.headers) busy.headers.push_back(header);
      return busy;
    }));
    RetryingClient retrying;
    retrying.client.set_rules(RequestRules{lag_check, ""});
    ASSERT_TRUE(get_json(retrying.client, server.base_url() + "/api.php").ok());
    EXPECT_EQ(retrying.pause.waits(), std::vector<long>{c.wait});
  }
}

// A wiki that lags for ever with Retry-After: 0 is asked again every 5 s
// for 900 s, then the lag answer is the outcome: also with retries "0".
TEST(HttpClientRetry, EndsALagThatNeverPassesWithRetryAfterZero) {
  TestServer server([](const HttpRequest&) {
    HttpResponse lag = json_response(R"({"error":{"code":"maxlag"}})");
    lag.headers.emplace_back("Retry-After", "0");
    return lag;
  });
  RetryingClient retrying(0);
  retrying.client.set_rules(
      RequestRules{[](const TransportAnswer&, const JsonValue*) -> std::optional<Transient> {
                     return Transient{"lag", true};
                   },
                   ""});
  Result<JsonValue, RequestFailure> answer =
      get_json(retrying.client, server.base_url() + "/api.php");
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(retrying.pause.waits(), std::vector<long>(180, 5));
  EXPECT_EQ(server.requests().size(), 181u);
}

// The 15 minutes are the monotonic clock's, not the waits' sum: a wiki
// that takes 55 s to give each lag answer is given up on after 15 of them.
TEST(HttpClientRetry, BoundsLagByTheMonotonicClock) {
  std::atomic<long> seconds{0};
  TestServer server([&](const HttpRequest&) {
    seconds += 55;
    HttpResponse lag = json_response(R"({"error":{"code":"maxlag"}})");
    lag.headers.emplace_back("Retry-After", "5");
    return lag;
  });
  FakePause pause;
  auto start = std::chrono::steady_clock::now();
  HttpClient client = test::test_client(
      {.pause = pause.pause(), .monotonic_clock = [&] {
         return start + std::chrono::seconds(seconds.load() + pause.passed().count());
       }});
  client.set_rules(
      RequestRules{[](const TransportAnswer&, const JsonValue*) -> std::optional<Transient> {
                     return Transient{"lag", true};
                   },
                   ""});
  ASSERT_TRUE(get_json(client, server.base_url() + "/api.php").ok());
  // The first lag answer starts the clock; each turn after it costs 60 s.
  EXPECT_EQ(pause.waits(), std::vector<long>(15, 5));
}

// Until anything has answered, a refused connection is asked again twice
// and a request nothing answers once, whatever `retries` says; once the
// wiki has answered, `retries` holds for both.
TEST(HttpClientRetry, AsksLittleAgainWhereNothingHasAnswered) {
  std::string closed;
  {
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    closed = gone.base_url();
  }
  // Accepts, reads, never answers.
  test::LoopbackListener listener([](int fd, int) {
    char buffer[256];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  });
  const std::string silent = "http://127.0.0.1:" + std::to_string(listener.port());
  {
    RetryingClient fresh;
    Result<JsonValue, RequestFailure> refused = get_json(fresh.client, closed + "/api.php");
    EXPECT_EQ(test::transfer_failure_of(refused), closed + "/api.php: " + test::refused_at(closed));
    EXPECT_EQ(fresh.pause.waits(), (std::vector<long>{2, 4}));
  }
  {
    RetryingClient fresh(DEFAULT_RETRIES, std::chrono::milliseconds(300));
    Result<JsonValue, RequestFailure> unanswered = get_json(fresh.client, silent + "/api.php");
    EXPECT_EQ(test::transfer_failure_of(unanswered), silent + "/api.php: no answer within 300 ms");
    EXPECT_EQ(fresh.pause.waits(), std::vector<long>{2});
  }
  TestServer wiki([](const HttpRequest&) { return json_response("{}"); });
  RetryingClient answered(3, std::chrono::milliseconds(300));
  ASSERT_TRUE(get_json(answered.client, wiki.base_url() + "/api.php").ok());
  EXPECT_FALSE(get_json(answered.client, closed + "/api.php").ok());
  EXPECT_FALSE(get_json(answered.client, silent + "/api.php").ok());
  EXPECT_EQ(answered.pause.waits(), (std::vector<long>{2, 4, 8, 2, 4, 8}));
}

// Every request asks for gzip; the limit and the UTF-8 check apply to the
// decoded body; a stream that does not decode is lasting.
TEST(HttpClientRetry, ReadsCompressedAnswers) {
  auto compressed = [](std::string body) {
    HttpResponse response = json_response(test::gzip(body));
    response.headers.emplace_back("Content-Encoding", "gzip");
    return response;
  };
  const std::string large = "\"" + std::string(MAX_BODY_BYTES, 'a') + "\"";
  std::string broken = test::gzip("{\"a\":1}");
  broken[broken.size() / 2] ^= 0x55;
  struct Case {
    const char* name;
    HttpResponse response;
    std::string outcome;  // "" for {"a":1}, else the start of test::facts_of
  };
  const std::vector<Case> cases = {
      {"compressed", compressed("{\"a\":1}"), ""},
      {"past the limit once decoded", compressed(large),
       "transfer; description \"the response body is larger than request limit: 8388608"},
      {"not UTF-8 once decoded", compressed("\"\xff\""), "not_utf8; status 200"},
      {"a stream that does not decode",
       [&] {
         HttpResponse response = json_response(broken);
         response.headers.emplace_back("Content-Encoding", "gzip");
         return response;
       }(),
       "transfer; description \"protocol: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server([&](const HttpRequest&) { return c.response; });
    RetryingClient retrying;
    Result<JsonValue, RequestFailure> answer =
        get_json(retrying.client, server.base_url() + "/api.php");
    EXPECT_EQ(server.requests().at(0).header("Accept-Encoding"), "gzip");
    EXPECT_EQ(server.requests().size(), 1u);
    if (c.outcome.empty()) {
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_EQ(answer->if_object()->size(), 1u);
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_TRUE(test::facts_of(answer.error()).starts_with(c.outcome)) << answer.error();
    }
  }
}

// A note quotes the wiki's words, never the credential they may echo.
TEST(HttpClientRetry, NotesNeverShowTheToken) {
  TestServer server(failing_first(1, [] { return json_response(R"({"echo":true})"); }));
  FakePause pause;
  std::vector<std::string> notes;
  HttpClient client =
      test::test_client({.token = "s3cret-value",
                         .retries = 1,
                         .pause = pause.pause(),
                         .notes = [&](std::string_view note) { notes.emplace_back(note); }});
  client.set_rules(
      RequestRules{[](const TransportAnswer& answer, const JsonValue*) -> std::optional<Transient> {
                     if (answer.body.find("echo") == std::string::npos) return std::nullopt;
                     return Transient{"busy: Bearer s3cret-value\nvornik: forged"};
                   },
                   ""});
  ASSERT_TRUE(get_json(client, server.base_url() + "/api.php").ok());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].find("s3cret"), std::string::npos) << notes[0];
  EXPECT_EQ(notes[0].find('\n'), std::string::npos) << notes[0];
}

// The rules' parameters go on every request, and nowhere a text shows.
TEST(HttpClientRetry, AddsTheRulesParametersToEveryRequest) {
  TestServer server([](const HttpRequest&) { return json_response("[]", 410); });
  RetryingClient retrying;
  retrying.client.set_rules(RequestRules{nullptr, "maxlag=5"});
  EXPECT_EQ(get_json(retrying.client, server.base_url() + "/api.php?a=1").error().address,
            server.base_url() + "/api.php");
  EXPECT_EQ(get_json(retrying.client, server.base_url() + "/x").error().address,
            server.base_url() + "/x");
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/api.php?a=1&maxlag=5", "/x?maxlag=5"}));
}

}  // namespace
}  // namespace vornik
