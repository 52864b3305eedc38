/*
 * Looks up answers by the text describe() makes of an ask, the same key when a test registers an
 * answer and when a request comes in. Both ways of serving end in answer(), where queued failures
 * go before set answers and set answers before the defaults. One mutex guards the tables and the
 * in-process record.
 */
#include "tests/fakes/fake_api.h"

#include <utility>

namespace vornik::test {

FakeApi::FakeApi(Serving serving) {
  // In process, server_ stays null, and the address and record methods tell the two ways apart by
  // that.
  if (serving == Serving::loopback) {
    server_ = std::make_unique<ApiServer>(
        [this](const RequestTarget& request) { return answer(request); });
  }
}

InProcessRequests FakeApi::in_process(TestClientOptions options) {
  return InProcessRequests([this](const HttpRequest& request) { return serve(request); },
                           std::move(options));
}

std::string FakeApi::wiki() const {
  return server_ ? server_->wiki() : std::string(IN_PROCESS_BASE) + "/w";
}

std::string FakeApi::moved_wiki() const {
  return server_ ? server_->moved_wiki() : std::string(IN_PROCESS_BASE) + "/wiki";
}

HttpResponse FakeApi::serve(const HttpRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    served_.push_back(request);
  }
  // The lock above is released by now because answer() takes the same mutex, which cannot be
  // locked twice by one thread. No faults are passed, since answer() deals with failures itself.
  return answer_api(request, [this](const RequestTarget& target) { return answer(target); }, {});
}

void FakeApi::on(const ApiAsk& ask, std::string json, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[describe(ask)] = {std::move(json), status};
}

void FakeApi::fail(const ApiAsk& ask, std::vector<HttpResponse> failures) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<HttpResponse>& queue = failures_[describe(ask)];
  // A second call for the same ask adds to the failures still waiting.
  for (HttpResponse& failure : failures) queue.push_back(std::move(failure));
}

std::vector<HttpRequest> FakeApi::requests() const {
  if (server_) return server_->requests();
  std::lock_guard<std::mutex> lock(mutex_);
  return served_;
}

std::vector<ApiAsk> FakeApi::asks() const {
  std::vector<ApiAsk> asks;
  for (const HttpRequest& request : requests()) {
    asks.push_back(ask_of(parse_request_target(request.target)));
  }
  return asks;
}

std::vector<std::string> FakeApi::targets() const {
  std::vector<std::string> targets;
  for (const HttpRequest& request : requests()) targets.push_back(request.target);
  return targets;
}

HttpResponse FakeApi::answer(const RequestTarget& request) {
  ApiAsk ask = ask_of(request);
  std::string key = describe(ask);
  std::lock_guard<std::mutex> lock(mutex_);
  // A used-up queue stays in the map, so it has to be tested for emptiness too.
  if (auto failing = failures_.find(key); failing != failures_.end() && !failing->second.empty()) {
    HttpResponse failure = std::move(failing->second.front());
    failing->second.pop_front();
    return failure;
  }
  auto found = answers_.find(key);
  if (found != answers_.end()) return json_response(found->second.first, found->second.second);
  // Only the first ask gets the empty list; a continued one without an answer falls through to the
  // 404.
  if (ask.kind == AskKind::newest_change && ask.continuation.empty()) {
    return json_response(changes_answer({}));
  }
  if (ask.kind == AskKind::move_log) return json_response(move_log_answer({}));
  return json_response("no answer for " + key, 404);
}

}  // namespace vornik::test
