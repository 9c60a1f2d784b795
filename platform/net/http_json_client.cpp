/*
 * Sends HTTP requests one at a time, in the order given, from a single worker thread. Send queues
 * a job, Loop takes it and has Perform do the blocking exchange, and the answer is posted to the
 * main-thread queue that was current when Send was called. The mutex guards the job queue and the
 * stop flag.
 */
#include "platform/net/http_json_client.h"

#include <httplib.h>

#include "engine/core/log.h"
#include "engine/core/task.h"

namespace platform {

struct HttpJsonClient::Job {
  std::string method;
  std::string path;
  nlohmann::json body;
  std::string bearerToken;
  Callback onDone;
  // Weak, so a waiting job does not keep a finished engine's queue alive.
  std::weak_ptr<engine::MainThreadQueue> mainThread;
};

// The thread starts during member initialization and Loop uses the mutex, condition and queue at
// once, so thread_ must be declared after them.
HttpJsonClient::HttpJsonClient(std::string baseUrl, int timeoutMs, std::string caFile)
    : baseUrl_(std::move(baseUrl)),
      timeoutMs_(timeoutMs),
      caFile_(std::move(caFile)),
      thread_([this] { Loop(); }) {}

// Waiting jobs are dropped without their callbacks. A request already under way finishes first, so
// the join can block until it answers or times out.
HttpJsonClient::~HttpJsonClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void HttpJsonClient::Send(std::string method, std::string path, nlohmann::json body, std::string bearerToken,
                          Callback onDone) {
  auto mainThread = engine::MainThread();
  // onDone is not called in this case, as there is no queue to run it on.
  if (!mainThread) {
    engine::Log::Error("HTTP request to " + path + " made with no engine running; it is not sent");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(method), std::move(path), std::move(body), std::move(bearerToken),
                        std::move(onDone), mainThread});
  }
  wake_.notify_one();
}

void HttpJsonClient::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so Send never waits for the network.
    HttpJsonResponse response = Perform(job);
    // If that engine has gone, the answer is discarded.
    if (auto queue = job.mainThread.lock(); queue && job.onDone)
      queue->Post([onDone = std::move(job.onDone), response = std::move(response)] { onDone(response); });
  }
}

HttpJsonResponse HttpJsonClient::Perform(const Job& job) const {
  HttpJsonResponse out;
  httplib::Client client(baseUrl_);
  // The limit applies to each phase separately, so a request may take longer than timeoutMs_ in
  // total.
  auto timeout = std::chrono::milliseconds(timeoutMs_);
  client.set_connection_timeout(timeout);
  client.set_read_timeout(timeout);
  client.set_write_timeout(timeout);
  client.set_tcp_nodelay(true);
  if (baseUrl_.rfind("https://", 0) == 0) {
    client.enable_server_certificate_verification(true);  // also checks the host name
    if (!caFile_.empty()) client.set_ca_cert_path(caFile_.c_str());
  }
  httplib::Headers headers;
  if (!job.bearerToken.empty()) headers.emplace("Authorization", "Bearer " + job.bearerToken);
  // Every method other than GET goes out as a POST; a GET ignores the job's body.
  httplib::Result result = job.method == "GET"
                               ? client.Get(job.path.c_str(), headers)
                               : client.Post(job.path.c_str(), headers, job.body.dump(), "application/json");
  // Empty only when no HTTP answer came. A 404 or 500 is still a result and is read below.
  if (!result) {
    out.errorCode = "ConnectionFailed";
    httplib::Error error = result.error();
    std::string why = error == httplib::Error::Connection
                          ? "the connection was refused or the host is unreachable"
                      : error == httplib::Error::Read || error == httplib::Error::ConnectionTimeout
                          ? "no answer within " + std::to_string(timeoutMs_) + " ms"
                      : error == httplib::Error::SSLServerVerification
                          ? "its certificate is not one this game trusts for that host (see accounts.ca-file)"
                      : error == httplib::Error::SSLConnection || error == httplib::Error::SSLLoadingCerts
                          ? "no secure connection could be made (" + httplib::to_string(error) + ")"
                          : httplib::to_string(error);
    out.errorMessage = "Cannot reach the server at " + baseUrl_ + ": " + why + ".";
    return out;
  }
  return ReadHttpJsonAnswer(result->status, result->body);
}

}  // namespace platform
