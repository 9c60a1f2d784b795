// The AR tracking engine as the game sees it: it follows the phone's pose as the phone moves and
// finds flat surfaces (a floor, a table top) in what the camera sees. The scene's components
// (ar_session.h) ask it once a frame; the running engine holds the tracker of this run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
}

namespace platform {

// A level surface the tracker found: a rectangle whose top is at center.y, size.x metres along
// world x and size.y metres along world z.
struct ArSurface {
  std::string name;
  engine::Vector3 center;
  engine::Vector2 size;
};

// Where the phone is and which way its camera looks.
struct ArPose {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::Identity();
};

class ArTracker {
 public:
  virtual ~ArTracker() = default;
  // The phone's pose now, `seconds` of real time after it was at `last`.
  virtual ArPose TrackPose(const ArPose& last, double seconds) = 0;
  // One step of looking through `camera` for `seconds` of real time: the surfaces that became
  // ready in this step, each reported once.
  virtual std::vector<ArSurface> FindSurfaces(const engine::Camera& camera, double seconds) = 0;
  // A new tracking session: every surface is to be found again.
  virtual void Restart() = 0;
};

// A tracker that never moves and never finds anything: a device without AR.
class NoArTracker final : public ArTracker {
 public:
  ArPose TrackPose(const ArPose& last, double) override { return last; }
  std::vector<ArSurface> FindSurfaces(const engine::Camera&, double) override { return {}; }
  void Restart() override {}
};

// Holds the running engine's tracker, so that each engine (each test) starts with its own.
class ArTrackerService : public engine::EngineModule {
 public:
  std::unique_ptr<ArTracker> tracker;
};

// The running engine's tracker; a NoArTracker until one is installed.
ArTracker& DeviceArTracker();
// Installs the tracker of the running engine; returns it. Does nothing without an engine.
ArTracker* InstallArTracker(std::unique_ptr<ArTracker> tracker);

}  // namespace platform
