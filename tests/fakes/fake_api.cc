#include "tests/fakes/fake_api.h"

namespace vornik::test {

FakeApi::FakeApi() : server_([this](const RequestTarget& request) { return answer(request); }) {}

void FakeApi::on(const ApiAsk& ask, std::string json, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[describe(ask)] = {std::move(json), status};
}

void FakeApi::fail(const ApiAsk& ask, std::vector<HttpResponse> failures) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<HttpResponse>& queue = failures_[describe(ask)];
  for (HttpResponse& failure : failures) queue.push_back(std::move(failure));
}

std::vector<ApiAsk> FakeApi::asks() const {
  std::vector<ApiAsk> asks;
  for (const HttpRequest& request : server_.requests()) {
    asks.push_back(ask_of(parse_request_target(request.target)));
  }
  return asks;
}

std::vector<std::string> FakeApi::targets() const {
  std::vector<std::string> targets;
  for (const HttpRequest& request : server_.requests()) targets.push_back(request.target);
  return targets;
}

HttpResponse FakeApi::answer(const RequestTarget& request) {
  ApiAsk ask = ask_of(request);
  std::string key = describe(ask);
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto failing = failures_.find(key); failing != failures_.end() && !failing->second.empty()) {
    HttpResponse failure = std::move(failing->second.front());
    failing->second.pop_front();
    return failure;
  }
  auto found = answers_.find(key);
  if (found != answers_.end()) return json_response(found->second.first, found->second.second);
  if (ask.kind == AskKind::newest_change && ask.continuation.empty()) {
    return json_response(changes_answer({}));
  }
  if (ask.kind == AskKind::move_log) return json_response(move_log_answer({}));
  return json_response("no answer for " + key, 404);
}

}  // namespace vornik::test
