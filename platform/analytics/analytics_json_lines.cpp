/*
 * Writes analytics as JSON objects, one per line, opening the file anew for each. Initialize has
 * to succeed first: it creates the directory, sets the flag that ProgressionEvent checks and
 * appends the opening line. A directory or a file that cannot be written ends in a logged warning,
 * and the caller gets no result to check.
 */
#include "platform/analytics/analytics_json_lines.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace platform {

namespace {

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  // A four-digit year gives 20 characters plus the terminator, which fits the 32 bytes.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path directory) : directory_(std::move(directory)) {}

void JsonLinesAnalytics::Initialize() {
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    engine::Log::Warning("Analytics could not create " + directory_.string() + ": " + ec.message());
    // The flag is left as it was, so after a failed first call events are dropped until a later
    // call succeeds.
    return;
  }
  initialized_ = true;
  Append(nlohmann::json{{"time", UtcNow()}, {"event", "initialize"}}.dump());
}

void JsonLinesAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
  if (!initialized_) {
    engine::Log::Warning("Analytics is not initialised; progression event " + std::string(name) + " dropped");
    return;
  }
  // dump() escapes the name and replaces invalid UTF-8, so a line stays one valid JSON object.
  nlohmann::json line{{"time", UtcNow()},
                      {"event", "progression"},
                      {"status", std::string(ToString(status))},
                      {"name", std::string(name)}};
  Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::Append(const std::string& line) {
  // Append mode keeps the lines of earlier runs.
  std::ofstream out(filePath(), std::ios::app | std::ios::binary);
  out << line << '\n';
  // Flushing now lets a failed write show in the stream state tested next, not first at the
  // closing in the destructor.
  out.flush();
  if (!out) engine::Log::Warning("Analytics could not write to " + filePath().string());
}

}  // namespace platform
