// A recording analytics service for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/analytics/analytics.h"

namespace platform {

// Keeps events in call order and, unlike the JSON lines service, accepts them before Initialize
// has run.
class RecordingAnalytics : public AnalyticsService {
 public:
  struct Event {
    ProgressionStatus status;
    std::string name;
    bool operator==(const Event&) const = default;
  };

  void Initialize() override { ++initializeCount; }
  void ProgressionEvent(ProgressionStatus status, std::string_view name) override {
    // The name is copied into a string because the view may not outlive the call.
    events.push_back({status, std::string(name)});
  }

  int initializeCount = 0;
  std::vector<Event> events;
};

}  // namespace platform
