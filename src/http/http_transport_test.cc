// Failures of the transfer itself, each caused for real by a local server,
// and the redirect rules.
#include "src/http/http_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>
#include <vector>

#include "src/http/http_client.h"
#include "src/http/root_certificates.h"
#include "tests/support/request_failures.h"
#include "tests/support/test_client.h"
#include "tests/support/test_server.h"

namespace vornik {
namespace {

using test::get_json;
using test::HttpRequest;
using test::HttpResponse;
using test::json_response;
using test::TestServer;
using test::write_all;

// Tests that are not about time take the 5000 ms default; the deadline test passes 400 ms so that
// it can run into its limit quickly.
HttpClient make_client(std::optional<std::string> token = std::nullopt,
                       std::chrono::milliseconds time_limit = std::chrono::milliseconds(5000)) {
  return test::test_client({.token = std::move(token),
                            .root_certificates = builtin_root_certificates(),
                            .time_limit = time_limit,
                            .request_gap = std::chrono::milliseconds(1)});
}

// The transport's answer itself: it follows redirects, whatever the client
// then makes of an answer that came after one.
Result<TransportAnswer> transport_get(HttpClient& client, const std::string& address) {
  // Goes past the client to its transport, because redirected_to and date_header are read from the
  // TransportAnswer and not from the JSON result that get_json hands back.
  return client.transport().get(address, std::chrono::seconds(5));
}

std::string error_of(const Result<JsonValue, RequestFailure>& result) {
  return test::transfer_failure_of(result);
}

// Blocks until the client goes away (or the server stops).
void wait_for_close(int fd) {
  char buffer[256];
  // recv gives 0 when the peer closes and -1 on an error, and both end the loop; bytes that do
  // arrive are dropped.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

// Lets a handler write its own bytes to the socket, for answers that a well-formed HttpResponse
// cannot express. Returning false ends the connection, which the cases that close early depend on.
HttpResponse raw(std::function<bool(int fd)> act) {
  HttpResponse response;
  response.raw = std::move(act);
  return response;
}

// Encodes the body in HTTP/1.1 chunks: "abcde" with piece 2 becomes chunks of 2, 2 and 1 bytes,
// since substr shortens the last one, then the closing "0" chunk. An empty body gives the closing
// chunk alone. The piece must be above 0, or the loop would not advance.
std::string chunked(std::string_view body, std::size_t piece) {
  std::string out;
  char size[32];
  for (std::size_t i = 0; i < body.size(); i += piece) {
    std::string_view part = body.substr(i, piece);
    // Chunk sizes are written in hexadecimal, so a piece of 65536 bytes is announced as "10000".
    snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size;
    out += part;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

// A head of exactly `size` bytes, blank line included (size > 50).
std::string head_of_size(std::size_t size) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
  const std::size_t line_overhead = std::string_view("X-F: \r\n").size();
  // The 2 is kept back for the blank line that the return statement adds, so the loop stops
  // exactly two bytes short of the size.
  while (head.size() + 2 < size) {
    std::size_t room = size - 2 - head.size();
    // A full line takes 1007 bytes, 7 of them overhead, and is used only if at least 7 more remain
    // for another line; otherwise this line takes up all the room. For 70001 the start takes 36
    // bytes and leaves 69963: 69 full lines use 69483, and a last value of 473 letters fills the
    // remaining 480.
    std::size_t value = room >= 1000 + 2 * line_overhead ? 1000 : room - line_overhead;
    head += "X-F: " + std::string(value, 'f') + "\r\n";
  }
  return head + "\r\n";
}

// One way to fail: the handler that causes it and the start of the text it must produce. Only a
// prefix is compared, so a case may leave out the details that follow.
struct FailureCase {
  std::string name;
  std::function<HttpResponse(const HttpRequest&)> handler;
  std::string expected;  // after "{shown address}: "
};

TEST(HttpTransportTest, DescribesEachWayAnAnswerCanFail) {
  // A single byte too many is enough to fail. The handlers hold this string by reference, so it
  // has to outlive the servers created in the loop below.
  const std::string over(MAX_BODY_BYTES + 1, 'x');
  const std::vector<FailureCase> cases = {
      {"body over the limit with an error status",
       [&](const HttpRequest&) { return json_response(over, 500); },
       "the response body is larger than request limit: 8388608"},
      {"chunked body over the limit",
       [&](const HttpRequest&) {
         // There is no Content-Length here, so the client cannot know the size in advance and has
         // to notice the excess while the chunks come in.
         return raw([&](int fd) {
           write_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
           write_all(fd, chunked(over, 65536));
           return true;
         });
       },
       "the response body is larger than request limit: 8388608"},
      {"head over the limit, with its real size",
       [](const HttpRequest&) {
         // The expected text names 70001 and not the point where the limit was passed, so the head
         // has to be counted to its end. It is spread over short lines to keep clear of the
         // separate limit on a single line, tested next.
         return raw([](int fd) {
           write_all(fd, head_of_size(70001) + "{}");
           return true;
         });
       },
       "response header is too big: 70001 > 65536"},
      {"one header line over libcurl's own limit",
       [](const HttpRequest&) {
         // This head is also over 65536 bytes, but libcurl gives up on the single line first, so
         // the failure is a protocol one and carries no head size.
         return raw([](int fd) {
           write_all(fd, "HTTP/1.1 200 OK\r\nX: " + std::string(200000, 'x') +
                             "\r\nContent-Length: 2\r\n\r\n{}");
           return false;
         });
       },
       "protocol: header line too long"},
      {"no HTTP at all",
       [](const HttpRequest&) {
         // Without a status line libcurl takes the bytes for an HTTP/0.9 answer, which it refuses
         // unless told otherwise.
         return raw([](int fd) {
           write_all(fd, "SSH-2.0-OpenSSH_9.2\r\n");
           return false;
         });
       },
       "protocol: Received HTTP/0.9 when not allowed"},
      {"header line without a colon",
       [](const HttpRequest&) {
         // Just the kind of failure is expected here; the words libcurl adds after it are left
         // open.
         return raw([](int fd) {
           write_all(fd, "HTTP/1.1 200 OK\r\nnonsense\r\nContent-Length: 2\r\n\r\n{}");
           return false;
         });
       },
       "protocol: "},
      {"connection reset in the body",
       [](const HttpRequest&) {
         return raw([](int fd) {
           write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
           // Lingering switched on with a time of zero makes the close send a reset instead of an
           // orderly end. Without it this case would turn into the next one, a connection closed
           // in the body.
           linger reset{1, 0};
           ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
           return false;
         });
       },
       "io: Connection reset by peer (os error 104)"},
      {"connection closed in the body",
       [](const HttpRequest&) {
         return raw([](int fd) {
           // The body written is 5 bytes long, so 95 of the promised 100 are missing.
           write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
           return false;
         });
       },
       "io: transfer closed with 95 bytes remaining to read"},
      {"closed before answering", [](const HttpRequest&) { return raw([](int) { return false; }); },
       "protocol: Empty reply from server"},
  };
  // Each case gets a fresh server and client, so a connection broken by one case cannot affect the
  // next. The client is declared last and therefore goes away before its server.
  for (const FailureCase& c : cases) {
    TestServer server(c.handler);
    HttpClient client = make_client();
    std::string address = server.base_url() + "/api.php";
    // The query is sent but must not show up in the failure: the text starts with the address cut
    // at the "?", and the search for "secret" covers the rest of it.
    std::string error = error_of(get_json(client, address + "?q=secret"));
    EXPECT_TRUE(error.starts_with(address + ": " + c.expected)) << c.name << ": " << error;
    EXPECT_EQ(error.find("secret"), std::string::npos);
  }
}

TEST(HttpTransportTest, AcceptsABodyOfExactlyTheLimit) {
  // The two quotes count towards the limit, hence two letters fewer. The chunk sizes and line ends
  // sent along with it bring the bytes on the wire above the limit, so success shows that the
  // decoded body is what is measured.
  std::string body = "\"" + std::string(MAX_BODY_BYTES - 2, 'a') + "\"";
  TestServer server([&](const HttpRequest&) {
    return raw([&](int fd) {
      write_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      return write_all(fd, chunked(body, 100000));
    });
  });
  HttpClient client = make_client();
  Result<JsonValue, RequestFailure> result = get_json(client, server.base_url() + "/big");
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result->is_string());
  EXPECT_EQ(result->if_string()->size(), MAX_BODY_BYTES - 2);
}

TEST(HttpTransportTest, AcceptsAHeadOfExactlyTheLimit) {
  TestServer server([](const HttpRequest&) {
    // The blank line is part of the counted size and the two body bytes are not, so this is the
    // largest head that passes.
    return raw([](int fd) { return write_all(fd, head_of_size(MAX_HEAD_BYTES) + "{}"); });
  });
  HttpClient client = make_client();
  Result<JsonValue, RequestFailure> result = get_json(client, server.base_url() + "/head");
  EXPECT_TRUE(result.ok()) << result.error();
}

// The cases share one server, which must see neither a request nor a connection. The expected
// texts also show the query cut off, even for an address that is refused because of its scheme.
TEST(HttpTransportTest, FailsBeforeSendingWhenAddressOrHeaderIsUnusable) {
  TestServer server([](const HttpRequest&) { return json_response("{}"); });
  struct Case {
    std::optional<std::string> token;
    std::string address;
    std::string expected;
  };
  // A line break in the token would end the Authorization line early, whether it stands at the end
  // or in the middle, so the value is refused as a whole.
  const std::vector<Case> cases = {
      {"secret\n", server.base_url() + "/a?b",
       server.base_url() + "/a: http: failed to parse header value"},
      {"a\rX-Injected=1", server.base_url() + "/a",
       server.base_url() + "/a: http: failed to parse header value"},
      {std::nullopt, "ftp://127.0.0.1/x?y", "ftp://127.0.0.1/x: bad uri: unsupported scheme"},
      {std::nullopt, "not an address", "not an address: bad uri: "},
      {std::nullopt, "http://", "http://: bad uri: "},
  };
  for (const Case& c : cases) {
    HttpClient client = make_client(c.token);
    std::string error = error_of(get_json(client, c.address));
    EXPECT_TRUE(error.starts_with(c.expected)) << c.address << " -> " << error;
  }
  // These checks have to come before the request with the tab, which does reach the server and
  // would raise both counts.
  EXPECT_EQ(server.requests().size(), 0u);
  EXPECT_EQ(server.connection_count(), 0);
  // A tab is allowed inside a header value.
  HttpClient client = make_client("a\tb");
  EXPECT_TRUE(get_json(client, server.base_url() + "/a").ok());
}

// libcurl refuses addresses over its limits: over about 1 MiB when it builds
// the request, over 8,000,000 bytes when it parses them. Either way the
// failure says the address is too long, and how long, and nothing is sent.
TEST(HttpTransportTest, RefusesAnAddressTooLongToSend) {
  TestServer server([](const HttpRequest&) { return json_response("{}"); });
  HttpClient client = make_client("token");
  // The first query is 1048576 characters, so the address is just over 1 MiB and fails when the
  // request is built; the second is 8388608, over the 8,000,000 bytes the parser accepts.
  for (std::size_t query : {std::size_t{1} << 20, std::size_t{8} << 20}) {
    std::string address = server.base_url() + "/api.php?next=" + std::string(query, 'x');
    // The length reported is that of the full address, although the address shown has lost its
    // query.
    EXPECT_EQ(error_of(get_json(client, address)), server.base_url() +
                                                       "/api.php: http: the address is too long (" +
                                                       std::to_string(address.size()) + " bytes)");
  }
  EXPECT_EQ(server.requests().size(), 0u);
  // The client stays usable.
  EXPECT_TRUE(get_json(client, server.base_url() + "/api.php").ok());
}

TEST(HttpTransportTest, ReportsNamesAndPortsThatCannotBeReached) {
  std::string closed;
  {
    // Starting a server and letting it go at the end of the block yields a port that was just free
    // and has no listener left, so connecting to it is refused. The address is copied out because
    // the server does not outlive the block.
    TestServer gone([](const HttpRequest&) { return json_response("{}"); });
    closed = gone.base_url();
  }
  HttpClient client = make_client();
  // The top-level name "invalid" is reserved and never resolves, so this does not depend on the
  // network the test runs in.
  EXPECT_EQ(error_of(get_json(client, "http://no-such-host.invalid/api.php?x")),
            "http://no-such-host.invalid/api.php: host not found");
  EXPECT_EQ(error_of(get_json(client, closed + "/api.php?x")),
            closed + "/api.php: " + test::refused_at(closed));
}

// The limit covers the whole request: a body that stops arriving, and a
// chain of redirects each of which alone would be quick enough.
TEST(HttpTransportTest, EndsAtTheOverallDeadline) {
  TestServer server([](const HttpRequest& request) {
    if (request.target.starts_with("/hop/")) {
      // Each hop takes 150 ms, well inside 400 ms, but the third answer would come after 450 ms. A
      // limit applied to each hop separately would let the whole chain through.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      int left = std::stoi(request.target.substr(5));
      HttpResponse response = json_response("", 302);
      response.headers.emplace_back("Location", "/hop/" + std::to_string(left - 1));
      // At 0 the redirect prepared above, which would point to "/hop/-1", is replaced by the final
      // answer.
      if (left == 0) response = json_response("{}");
      return response;
    }
    return raw([](int fd) {
      write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
      // Keeps the connection open and silent, so that only the deadline can end the transfer.
      // Returning at once would close it and give the failure for a connection closed in the body.
      wait_for_close(fd);
      return false;
    });
  });
  HttpClient client = make_client(std::nullopt, std::chrono::milliseconds(400));
  // The two texts differ by how far the transfer got: here an answer had begun and did not finish,
  // while the chain of redirects below never reached its final answer.
  EXPECT_EQ(error_of(get_json(client, server.base_url() + "/stall?x")),
            server.base_url() + "/stall: the answer did not end within 400 ms");
  EXPECT_EQ(error_of(get_json(client, server.base_url() + "/hop/5")),
            server.base_url() + "/hop/5: no answer within 400 ms");
}

// "/hop/N" answers with a redirect to "/hop/N-1" (cycling through the
// redirect statuses, setting a cookie), "/hop/0" with JSON.
HttpResponse hop_handler(const HttpRequest& request) {
  // "/hop/" is 5 characters long, and stoi stops at the first character that is not a digit, so
  // "/hop/5?x=1" gives 5.
  int left = std::stoi(request.target.substr(5));
  if (left == 0) return json_response("{\"arrived\":true}");
  static const int kStatuses[] = {301, 302, 303, 307, 308};
  // Starting at 5, the hops answer 301, 308, 307, 303 and 302, so a chain of five meets each
  // status once.
  HttpResponse response = json_response("{}", kStatuses[left % 5]);
  response.headers.emplace_back("Location", "/hop/" + std::to_string(left - 1));
  // The path "/" makes the cookie valid for every later hop, so a client that kept cookies would
  // send it back and be noticed.
  response.headers.emplace_back("Set-Cookie", "session=1; Path=/");
  return response;
}

TEST(HttpTransportTest, FollowsFiveRedirectsWithoutCredentials) {
  TestServer server(hop_handler);
  HttpClient client = make_client("tok");
  Result<TransportAnswer> result = transport_get(client, server.base_url() + "/hop/5?x=1");
  ASSERT_TRUE(result.ok()) << result.error();
  // The final address is absolute although each Location is only a path, and the query of the
  // first request is gone because no Location repeats it.
  EXPECT_EQ(result->redirected_to, server.base_url() + "/hop/0");
  std::vector<HttpRequest> requests = server.requests();
  // The first request and the five redirects that follow it.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
  for (std::size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].target, "/hop/" + std::to_string(5 - i));
    EXPECT_EQ(requests[i].method, "GET");
    EXPECT_FALSE(requests[i].has_header("Authorization")) << i;
    EXPECT_FALSE(requests[i].has_header("Cookie")) << i;
    EXPECT_EQ(requests[i].header("User-Agent"), "Tarvik");
    EXPECT_EQ(requests[i].header("Accept"), "application/json");
  }
  // The next request carries the credential again.
  ASSERT_TRUE(get_json(client, server.base_url() + "/hop/0").ok());
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok");
  // All seven requests so far, the redirected ones included, went over a single connection.
  EXPECT_EQ(server.connection_count(), 1);

  // Six hops need one redirect more than is allowed. The failure names the address first asked
  // for, without its query, and not the hop where following stopped.
  EXPECT_EQ(error_of(get_json(client, server.base_url() + "/hop/6?x=1")),
            server.base_url() + "/hop/6: too many redirects");
}

TEST(HttpTransportTest, RedirectsToAnotherHostGoWithoutCredentials) {
  // The target comes first because the origin's handler needs its port, and it also has to outlive
  // that handler.
  TestServer target([](const HttpRequest&) { return json_response("[]"); });
  TestServer origin([&](const HttpRequest&) {
    HttpResponse response = json_response("", 307);
    // The Location carries a login of its own, so the target must receive neither the client's
    // credential nor the one written in the redirect.
    response.headers.emplace_back(
        "Location", "http://someone:pw@localhost:" + std::to_string(target.port()) + "/there");
    return response;
  });
  HttpClient client = make_client("user:pw");
  ASSERT_TRUE(transport_get(client, origin.base_url() + "/here").ok());
  // A token with a colon is sent as a Basic login, here "user:pw" in base64, whereas "tok" in the
  // test above goes out as a Bearer token.
  EXPECT_EQ(origin.requests().at(0).header("Authorization"), "Basic dXNlcjpwdw==");
  EXPECT_FALSE(target.requests().at(0).has_header("Authorization"));
  EXPECT_EQ(target.requests().at(0).target, "/there");
}

// The wiki's clock comes with the answer that was read: the last head's
// Date, in any letter case, without its blanks; none when it sends none.
TEST(HttpTransportTest, HandsTheAnswersDateHeader) {
  // Shared with the handler by reference: the loop sets it before each request, so one server can
  // answer every case.
  std::vector<std::pair<std::string, std::string>> headers;
  TestServer server([&](const HttpRequest& request) {
    if (request.target == "/moved") {
      HttpResponse moved = json_response("", 302);
      // The redirect has a date of its own, which must not be the one reported once "/here" has
      // answered.
      moved.headers = {{"Date", "Mon, 01 Jan 2001 00:00:00 GMT"}, {"Location", "/here"}};
      return moved;
    }
    HttpResponse response = json_response("{}");
    for (const auto& header : headers) response.headers.push_back(header);
    return response;
  });
  HttpClient client = make_client();
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string path;
    std::optional<std::string> date;
  };
  const std::string date = "Thu, 17 Dec 2026 21:32:58 GMT";
  // The cases cover a plain header, a lower-case name with blanks around the value, names that
  // merely contain "Date", no header at all, and a redirect whose date must give way to the later
  // one.
  const Case cases[] = {
      {{{"Date", date}}, "/here", date},
      {{{"date", "  " + date + "\t"}}, "/here", date},
      {{{"X-Date", "x"}, {"Dated", "y"}}, "/here", std::nullopt},
      {{}, "/here", std::nullopt},
      {{{"Date", date}}, "/moved", date},
  };
  for (const Case& c : cases) {
    headers = c.headers;
    Result<TransportAnswer> answer = transport_get(client, server.base_url() + c.path);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->date_header, c.date) << c.path;
  }
}

TEST(HttpTransportTest, RefusesRedirectsThatCannotBeFollowed) {
  std::optional<std::string> location;
  TestServer server([&](const HttpRequest&) {
    HttpResponse response = json_response("", 301);
    if (location) response.headers.emplace_back("Location", *location);
    return response;
  });
  HttpClient client = make_client();
  // In turn: no Location at all, two schemes that are not followed, and an IPv6 address that lacks
  // its closing bracket. All four give the same failure, which names the address asked for.
  for (std::optional<std::string> target :
       {std::optional<std::string>(), std::optional<std::string>("ftp://127.0.0.1/x"),
        std::optional<std::string>("file:///etc/passwd"),
        std::optional<std::string>("http://[::1")}) {
    location = target;
    EXPECT_EQ(error_of(get_json(client, server.base_url() + "/a?b")),
              server.base_url() + "/a: redirect failed")
        << location.value_or("(no Location)");
  }
  // One request for each target: a refused redirect is neither followed nor tried again.
  EXPECT_EQ(server.requests().size(), 4u);
}

}  // namespace
}  // namespace vornik
