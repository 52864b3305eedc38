// Feeds a walk's addresses, one per line, to RequestedAddresses: an address
// must be refused exactly when it was asked before, and the refusal must be
// one printable line whose address never shows the client's token (the
// value it quotes comes from the wiki's answer; the program redacts the
// whole line again before printing it).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "base/text/utf8.h"
#include "fuzz/fuzz_check.h"
#include "src/http/http_client.h"
#include "src/reader/requested_addresses.h"

namespace {

vornik::HttpClient& client() {
  static vornik::HttpClient* shared =
      new vornik::HttpClient(vornik::HttpClientConfig{.token = std::string("s3cret-token")});
  return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  vornik::RequestedAddresses asked;
  std::set<std::string, std::less<>> model;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view address = input.substr(start, end - start);
    std::string_view value = address.substr(
        address.find('?') == std::string_view::npos ? address.size() : address.find('?'));
    vornik::Status checked = asked.check(client(), address, value);
    bool repeated = !model.emplace(address).second;
    FUZZ_CHECK(checked.ok() == !repeated);
    if (!checked.ok()) {
      for (char c : checked.error()) {
        unsigned char b = static_cast<unsigned char>(c);
        FUZZ_CHECK(b >= 0x20 && b != 0x7F);
      }
      const std::string& error = checked.error();
      std::size_t shown = error.find(": the wiki's answer repeats an earlier continuation (");
      FUZZ_CHECK(shown != std::string::npos);
      FUZZ_CHECK(error.substr(0, shown).find("s3cret-token") == std::string::npos);
      FUZZ_CHECK(error.ends_with("); the read would never end"));
    }
    start = end + 1;
  }
  return 0;
}
