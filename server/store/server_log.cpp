#include "server/store/server_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace server {
namespace {
std::mutex logMutex;
std::atomic<bool> quietInfo{false};

void Write(const char* level, std::string_view text) {
  std::lock_guard lock(logMutex);
  std::fprintf(stderr, "[server %s] %.*s\n", level, static_cast<int>(text.size()), text.data());
}
}  // namespace

void LogInfo(std::string_view text) {
  if (!quietInfo) Write("info", text);
}
void LogError(std::string_view text) {
  Write("error", text);
}
void SetLogQuiet(bool quiet) {
  quietInfo = quiet;
}

}  // namespace server
