// The JSON client in the browser: each request goes out through fetch (emscripten's Fetch API) to
// the page's own server, and its answer is handed to the engine's main-thread queue, so that it
// runs in frame step 6 as on the desktop. Built only into the browser game, in place of
// platform/net/http_json_client.cpp.
// The desktop build compiles this folder to nothing.
#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "platform/net/http_json_client.h"

namespace platform {

namespace {

// One request in flight; fetch hands it back to the callbacks below.
struct FetchJob {
  std::string method;
  std::string body;
  std::string authorization;
  HttpJsonClient::Callback onDone;
  std::weak_ptr<engine::MainThreadQueue> mainThread;
  std::string baseUrl;
  int timeoutMs = 0;
};

void Finish(emscripten_fetch_t* fetch, bool answered) {
  std::unique_ptr<FetchJob> job(static_cast<FetchJob*>(fetch->userData));
  HttpJsonResponse response;
  if (answered) {
    response = ReadHttpJsonAnswer(fetch->status, std::string_view(fetch->data ? fetch->data : "",
                                                                  static_cast<size_t>(fetch->numBytes)));
  } else {
    response.errorCode = "ConnectionFailed";
    response.errorMessage = "Cannot reach the server at " + job->baseUrl + ": no answer within " +
                            std::to_string(job->timeoutMs) + " ms.";
  }
  emscripten_fetch_close(fetch);
  if (auto queue = job->mainThread.lock(); queue && job->onDone)
    queue->Post([onDone = std::move(job->onDone), response = std::move(response)] { onDone(response); });
}

// fetch calls an answer with an error status an error too; it is still the server's answer.
void OnFetchSuccess(emscripten_fetch_t* fetch) {
  Finish(fetch, true);
}
void OnFetchError(emscripten_fetch_t* fetch) {
  Finish(fetch, fetch->status != 0);
}

}  // namespace

// Only the desktop client queues jobs for a thread of its own; the browser's go straight to fetch.
struct HttpJsonClient::Job {};

HttpJsonClient::HttpJsonClient(std::string baseUrl, int timeoutMs, std::string caFile)
    : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs), caFile_(std::move(caFile)) {}

// Answers still on their way find their queue gone with the engine, or run their callback.
HttpJsonClient::~HttpJsonClient() = default;

void HttpJsonClient::Send(std::string method, std::string path, nlohmann::json body, std::string bearerToken,
                          Callback onDone) {
  auto mainThread = engine::MainThread();
  if (!mainThread) {
    engine::Log::Error("HTTP request to " + path + " made with no engine running; it is not sent");
    return;
  }
  auto* job = new FetchJob{std::move(method),
                           body.is_null() ? std::string() : body.dump(),
                           bearerToken.empty() ? std::string() : "Bearer " + bearerToken,
                           std::move(onDone),
                           mainThread,
                           baseUrl_,
                           timeoutMs_};
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, job->method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(job->timeoutMs);
  // fetch copies the headers and the body when it starts, before this returns.
  const char* plain[] = {"Content-Type", "application/json", nullptr};
  const char* withToken[] = {"Content-Type", "application/json", "Authorization", job->authorization.c_str(),
                             nullptr};
  attr.requestHeaders = job->authorization.empty() ? plain : withToken;
  if (job->method != "GET") {
    attr.requestData = job->body.data();
    attr.requestDataSize = job->body.size();
  }
  attr.userData = job;
  attr.onsuccess = OnFetchSuccess;
  attr.onerror = OnFetchError;
  std::string url = baseUrl_ + path;
  emscripten_fetch(&attr, url.c_str());
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
