/*
 * Answers each request in a fixed order: the redirect of a moved address, then a failure if one is
 * set, then the fake's own answer.
 */
#include "tests/fakes/api_server.h"

#include <utility>

namespace vornik::test {

ApiServer::ApiServer(ApiAnswerer answer, Keep keep)
    : answer_(std::move(answer)),
      server_([this](const HttpRequest& request) { return this->answer(request); }, "127.0.0.1",
              keep) {}

std::string ApiServer::wiki() const { return server_.base_url() + "/w"; }

std::string ApiServer::moved_wiki() const { return server_.base_url() + "/wiki"; }

HttpResponse answer_api(const HttpRequest& request, const ApiAnswerer& answer,
                        const ApiFaults& faults) {
  if (request.target.starts_with("/wiki/")) {
    HttpResponse moved = json_response("", 301);
    // Dropping the six characters of "/wiki/" turns "/wiki/api.php?x=1" into "/w/api.php?x=1".
    moved.headers.emplace_back("Location", "/w/" + request.target.substr(6));
    return moved;
  }
  RequestTarget target = parse_request_target(request.target);
  if (faults) {
    if (std::optional<HttpResponse> failure = faults(target)) return std::move(*failure);
  }
  return answer(target);
}

HttpResponse ApiServer::answer(const HttpRequest& request) const {
  ApiFaults faults;
  {
    // The function is copied under the lock and called after it is released, so slow faults block
    // neither set_faults nor other requests.
    std::lock_guard<std::mutex> lock(faults_mutex_);
    faults = faults_;
  }
  return answer_api(request, answer_, faults);
}

void ApiServer::set_faults(ApiFaults faults) {
  std::lock_guard<std::mutex> lock(faults_mutex_);
  faults_ = std::move(faults);
}

}  // namespace vornik::test
