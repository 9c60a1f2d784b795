// A tracker that tests script: it reports a surface when told to and moves the phone to the pose
// it is given; it counts the steps it was asked to look.
#pragma once

#include <optional>
#include <vector>

#include "platform/ar/ar_tracker.h"

namespace platform {

class ScriptedArTracker final : public ArTracker {
 public:
  // Ready at the next look.
  void ReportSurface(ArSurface surface) { pending_.push_back(std::move(surface)); }
  // The phone is at `pose` from the next frame on.
  void MovePhoneTo(ArPose pose) { nextPose_ = pose; }

  int looks = 0;
  int restarts = 0;

  ArPose TrackPose(const ArPose& last, double) override {
    if (!nextPose_) return last;
    ArPose pose = *nextPose_;
    nextPose_.reset();
    return pose;
  }
  std::vector<ArSurface> FindSurfaces(const engine::Camera&, double) override {
    ++looks;
    std::vector<ArSurface> ready;
    ready.swap(pending_);
    return ready;
  }
  void Restart() override { ++restarts; }

 private:
  std::vector<ArSurface> pending_;
  std::optional<ArPose> nextPose_;
};

}  // namespace platform
