/*
 * Builds the request addresses as plain strings and sends nothing itself. Each builder starts from
 * the shared api.php prefix, adds the action name with its fixed parameters, then the caller's
 * values, and the walks that can span several answers end with the continuation members. No state
 * is kept between calls, so a caller continues a walk by passing the same arguments again with the
 * last answer's members.
 */
#include "src/mediawiki/mediawiki_requests.h"

#include "src/http/http_client.h"

namespace vornik {

namespace {

// Ends right after `action=`, so the text a caller appends must begin with the action's name,
// without a leading `&`.
std::string api(std::string_view wiki) {
  std::string address(wiki);
  address += "/api.php?action=";
  return address;
}

// Names are encoded as well as values, since both come from the wiki: incontinue with `0|Two &
// a/b` becomes `&incontinue=0%7CTwo%20%26%20a%2Fb`, where a bare `&` would start another
// parameter. An empty list leaves the address as it was.
void append_members(std::string& address, const ContinueMembers& members) {
  for (const auto& [name, value] : members) {
    address += '&';
    address += encode_query_value(name);
    address += '=';
    address += encode_query_value(value);
  }
}

}  // namespace

std::string all_pages_address(std::string_view wiki, std::string_view name_space,
                              const ContinueMembers& continue_members) {
  std::string address = api(wiki);
  address += "query&format=json&formatversion=2&generator=allpages&gapnamespace=";
  address += name_space;
  address += "&gaplimit=";
  address += std::to_string(MEDIAWIKI_BATCH_SIZE);
  address += "&prop=revisions|info&rvprop=timestamp|ids&inprop=url";
  append_members(address, continue_members);
  return address;
}

std::string parse_address(std::string_view wiki, std::string_view page_id) {
  std::string address = api(wiki);
  address += "parse&format=json&formatversion=2&pageid=";
  address += encode_query_value(page_id);
  address += "&prop=text|revid";
  return address;
}

std::string revision_time_address(std::string_view wiki, std::string_view revision_id) {
  std::string address = api(wiki);
  address += "query&format=json&formatversion=2&revids=";
  address += encode_query_value(revision_id);
  address += "&prop=revisions&rvprop=timestamp|ids";
  return address;
}

// Listing from the oldest end with a limit of one makes the single entry returned the oldest.
std::string oldest_change_address(std::string_view wiki) {
  std::string address = api(wiki);
  address +=
      "query&format=json&formatversion=2&list=recentchanges&rcdir=newer"
      "&rclimit=1&rcprop=timestamp&curtimestamp=1";
  return address;
}

std::string newest_change_address(std::string_view wiki) {
  std::string address = api(wiki);
  address +=
      "query&format=json&formatversion=2&list=recentchanges&rcdir=older"
      "&rclimit=1&rcprop=timestamp&curtimestamp=1";
  return address;
}

std::string move_log_address(std::string_view wiki, std::string_view start,
                             const ContinueMembers& continue_members) {
  std::string address = api(wiki);
  address += "query&format=json&formatversion=2&list=logevents&letype=move&lestart=";
  address += encode_query_value(start);
  address += "&ledir=newer&lelimit=";
  address += std::to_string(MEDIAWIKI_BATCH_SIZE);
  address += "&leprop=ids|title|timestamp|details";
  append_members(address, continue_members);
  return address;
}

std::string changes_address(std::string_view wiki, std::string_view name_space,
                            std::string_view start, const ContinueMembers& continue_members) {
  std::string address = api(wiki);
  address += "query&format=json&formatversion=2&list=recentchanges&rcnamespace=";
  address += name_space;
  address += "&rcstart=";
  address += encode_query_value(start);
  // With `newer` the list runs forward in time, which makes rcstart its early end.
  address += "&rcdir=newer&rclimit=";
  address += std::to_string(MEDIAWIKI_BATCH_SIZE);
  address += "&rcprop=title|ids|timestamp|loginfo&rctype=edit|new|log";
  append_members(address, continue_members);
  return address;
}

std::string page_info_address(std::string_view wiki, std::string_view page_ids,
                              const ContinueMembers& continue_members) {
  std::string address = api(wiki);
  address += "query&format=json&formatversion=2&pageids=";
  // The joined ids are encoded as one value, so `7|5` goes out as `7%7C5`, which the wiki decodes
  // back into two ids.
  address += encode_query_value(page_ids);
  address += "&prop=revisions|info&rvprop=timestamp|ids&inprop=url";
  append_members(address, continue_members);
  return address;
}

}  // namespace vornik
