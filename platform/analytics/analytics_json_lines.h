// The analytics backend of the desktop game: every event appended as one JSON line to
// analytics.jsonl in the player's data directory.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/analytics/analytics.h"

namespace platform {

class JsonLinesAnalytics : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit JsonLinesAnalytics(std::filesystem::path directory);

  // Creates the directory and records the start of the run. Events sent before it are dropped
  // with a warning, as the service is not running yet.
  void Initialize() override;
  void ProgressionEvent(ProgressionStatus status, std::string_view name) override;

  std::filesystem::path filePath() const { return directory_ / kFileName; }
  bool initialized() const { return initialized_; }

 private:
  void Append(const std::string& line);

  std::filesystem::path directory_;
  bool initialized_ = false;
};

}  // namespace platform
