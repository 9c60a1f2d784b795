#include "server/store/server_log.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>

namespace server {
namespace {
std::mutex logMutex;
std::atomic<bool> quietInfo{false};
std::function<void(bool, std::string_view)> logSink;

void Write(bool isError, std::string_view text) {
  std::lock_guard lock(logMutex);
  if (logSink) return logSink(isError, text);
  std::fprintf(stderr, "[server %s] %.*s\n", isError ? "error" : "info", static_cast<int>(text.size()),
               text.data());
}
}  // namespace

void LogInfo(std::string_view text) {
  if (!quietInfo) Write(false, text);
}
void LogError(std::string_view text) {
  Write(true, text);
}
void SetLogSink(std::function<void(bool, std::string_view)> sink) {
  std::lock_guard lock(logMutex);
  logSink = std::move(sink);
}
void SetLogQuiet(bool quiet) {
  quietInfo = quiet;
}

}  // namespace server
