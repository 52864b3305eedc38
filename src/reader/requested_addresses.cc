/*
 * Ends a list walk at the first address that comes back, which works only if the walk keeps one
 * object throughout.
 */
#include "src/reader/requested_addresses.h"

#include "base/text/redaction.h"

namespace vornik {

Status RequestedAddresses::check(const WikiRequests& client, std::string_view address,
                                 std::string_view value) {
  if (asked_.find(address) == asked_.end()) {
    // Remembered at the check itself, so checking one address twice fails.
    asked_.emplace(address);
    return {};
  }
  return Failure{
      shown_address(client, address) + ": the wiki's answer repeats an earlier continuation (" +
      redacted_for_print(value, client.secret_forms(), 200) + "); the read would never end"};
}

}  // namespace vornik
