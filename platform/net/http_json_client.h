// Asynchronous JSON requests to sortsmash-server: sent on the client's own thread, answered on the
// main thread in frame step 6. A timeout, a refused connection or a malformed answer comes back as
// a failure with a readable message, never as success. An https:// server must show a certificate
// for its host name that the system's certificate store, or the given CA file, vouches for.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

namespace platform {

struct HttpJsonResponse {
  bool ok = false;           // a 2xx answer with a JSON object body
  int status = 0;            // 0 when no answer came
  nlohmann::json body;       // the answer's object when ok
  std::string errorCode;     // the server's "error", or "ConnectionFailed", "MalformedResponse"
  std::string errorMessage;  // readable text for every failure
};

// The server's answer as the game reads it: a 2xx answer must be a JSON object; any other status
// carries the server's "error" and "errorMessage" where it gave them. Both the socket client and
// the browser's fetch client read their answers through this.
HttpJsonResponse ReadHttpJsonAnswer(int status, std::string_view body);

class HttpJsonClient {
 public:
  using Callback = std::function<void(const HttpJsonResponse&)>;

  // `caFile`: a PEM file of the certificates to trust for https:// instead of the system's.
  explicit HttpJsonClient(std::string baseUrl, int timeoutMs = 5000, std::string caFile = {});
  ~HttpJsonClient();  // waits for the request in flight; answers not yet delivered are dropped
  HttpJsonClient(const HttpJsonClient&) = delete;
  HttpJsonClient& operator=(const HttpJsonClient&) = delete;

  // Call on the main thread. `body` is null for a GET. The answer runs `onDone` on the main thread.
  void Send(std::string method, std::string path, nlohmann::json body, std::string bearerToken,
            Callback onDone);

  const std::string& baseUrl() const { return baseUrl_; }

 private:
  struct Job;
  void Loop();
  HttpJsonResponse Perform(const Job& job) const;

  std::string baseUrl_;
  int timeoutMs_;
  std::string caFile_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
