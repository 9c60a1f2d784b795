// The desktop's AR tracker: the window's camera is the phone, in the simulated room. Keys move it
// (W/S or Up/Down ahead and back, A/D or Left/Right sideways, E up and Q down) and the mouse turns
// it while the right button is held. A surface is ready once the camera has looked at it for
// kSecondsToFind in all (on the engine's clock, so a headless run finds it the same way every time).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "platform/ar/ar_tracker.h"
#include "platform/ar/simulated_room.h"

namespace platform {

struct SimulatedPhoneInput {
  engine::Vector3 move;        // -1..1 per axis: x to the right, y up, z ahead
  bool turning = false;        // the mouse turns the phone
  engine::Vector2 mouseDelta;  // pixels moved this frame, x to the right, y upwards
};

class SimulatedArTracker final : public ArTracker {
 public:
  static constexpr float kSecondsToFind = 1.5f;
  static constexpr float kMaxRange = 6.0f;          // metres: farther surfaces are too vague to find
  static constexpr float kMetresPerSecond = 1.2f;   // walking with the phone
  static constexpr float kDegreesPerPixel = 0.25f;  // turning it with the mouse
  static constexpr float kMaxPitch = 85.0f;         // degrees up or down

  // The default source reads the engine's input as the class comment says.
  explicit SimulatedArTracker(SimulatedRoom room = {}, std::function<SimulatedPhoneInput()> source = {});

  ArPose TrackPose(const ArPose& last, double seconds) override;
  std::vector<ArSurface> FindSurfaces(const engine::Camera& camera, double seconds) override;
  void Restart() override { lookedAt_.assign(lookedAt_.size(), 0.0); }

  const SimulatedRoom& room() const { return room_; }
  // Seconds the camera has looked at the named surface so far.
  double SecondsLookedAt(const std::string& surface) const;

 private:
  SimulatedRoom room_;
  std::function<SimulatedPhoneInput()> source_;
  std::vector<ArSurface> surfaces_;  // the room's, worked out once: the scan asks every frame
  std::vector<size_t> counter_;      // per surface: its counter, shared by surfaces of one name
  std::vector<double> lookedAt_;     // seconds per counter; a surface found stays at kSecondsToFind or more
};

}  // namespace platform
