// The analytics service: initialisation and progression events with a status and a name. The game
// reports through Analytics, which forwards to the service installed for this run.
#pragma once

#include <memory>
#include <string_view>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };
std::string_view ToString(ProgressionStatus status);  // "Start", "Complete", "Fail"

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void Initialize() = 0;
  virtual void ProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
};

class Analytics {
 public:
  // The service for the running engine (replacing any earlier one); null removes it.
  static void Install(std::shared_ptr<AnalyticsService> service);
  static AnalyticsService* Service();

  // Without an installed service the event is dropped with a warning.
  static void Initialize();
  static void ProgressionEvent(ProgressionStatus status, std::string_view name);
};

}  // namespace platform
