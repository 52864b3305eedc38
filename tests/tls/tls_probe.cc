// Fetches one address with the program's HTTP client, trusting only the
// authorities in a PEM file, and prints "ok" or the failure text.
//
//   tls_probe CA_PEM_FILE ADDRESS
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "src/http/http_client.h"
#include "src/reader/request_failure_text.h"
#include "tests/support/test_client.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CA_PEM_FILE ADDRESS\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream roots;
  roots << in.rdbuf();
  std::string pem = roots.str();
  vornik::HttpClient client = vornik::test::test_client(
      {.root_certificates = pem, .time_limit = std::chrono::milliseconds(10000)});
  vornik::Result<vornik::JsonValue, vornik::RequestFailure> result =
      vornik::test::get_json(client, argv[2]);
  if (!result.ok()) {
    // As a reader with no word of its own on the wiki's API would say it.
    std::printf("%s\n", vornik::request_failure_text(result.error(), {}).text.c_str());
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
