// A recording advertising service for tests: it records every call, and the test says when the
// placement is ready.
#pragma once

#include <string>
#include <vector>

#include "platform/ads/ads.h"

namespace platform {

class RecordingAdvertising : public AdvertisingService {
 public:
  struct Init {
    std::string gameId;
    bool testMode = false;
    bool operator==(const Init&) const = default;
  };

  bool ready = true;
  std::vector<Init> initializations;
  int readyQueries = 0;
  std::vector<std::string> shown;

  void Initialize(std::string_view gameId, bool testMode) override {
    initializations.push_back({std::string(gameId), testMode});
  }
  bool IsReady(std::string_view placementId) override {
    ++readyQueries;
    return ready && placementId == kVideoPlacement;
  }
  void Show(std::string_view placementId) override { shown.emplace_back(placementId); }
};

}  // namespace platform
