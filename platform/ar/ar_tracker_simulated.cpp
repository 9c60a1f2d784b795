/*
 * Each frame's input is turned into a new phone pose held inside the room, and rays cast through
 * the camera's picture decide which of the room's surfaces are being looked at. The two paths
 * share no state: TrackPose works from the pose it is handed, while FindSurfaces adds time to
 * counters that persist between calls. The constructor sets up those counters, and Restart zeroes
 * them so that surfaces can be reported again.
 */
#include "platform/ar/ar_tracker_simulated.h"

#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"

namespace platform {

namespace {

constexpr float kRadToDeg = 57.2957795f;

// Opposite keys held together cancel to 0, and a key held with its alternative still counts once,
// so the result stays within -1..1.
float Axis(engine::KeyCode plus, engine::KeyCode plusAlt, engine::KeyCode minus, engine::KeyCode minusAlt) {
  using engine::Input;
  float v = 0;
  if (Input::GetKey(plus) || Input::GetKey(plusAlt)) v += 1;
  if (Input::GetKey(minus) || Input::GetKey(minusAlt)) v -= 1;
  return v;
}

SimulatedPhoneInput ReadEngineInput() {
  using engine::KeyCode;
  SimulatedPhoneInput in;
  in.move.x = Axis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
  in.move.y = Axis(KeyCode::E, KeyCode::E, KeyCode::Q, KeyCode::Q);
  in.move.z = Axis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
  in.turning = engine::Input::GetMouseButton(1);
  if (engine::InputModule* m = engine::InputModule::Get(); m && in.turning)
    in.mouseDelta = m->state().mousePosition - m->state().previousMousePosition;
  return in;
}

// Where a ray meets the top of a surface from above, if it does within range.
std::optional<float> HitFromAbove(const engine::Ray& ray, const ArSurface& s, float range) {
  // Level and rising rays are turned away here, which also keeps the division below from a divisor
  // near zero. From height 1.5 with direction.y -0.5, a top at 0 gives t = 3.
  if (ray.direction.y >= -1e-4f || ray.origin.y <= s.center.y) return std::nullopt;
  const float t = (s.center.y - ray.origin.y) / ray.direction.y;
  if (t < 0 || t > range) return std::nullopt;
  const engine::Vector3 p = ray.origin + ray.direction * t;
  if (std::fabs(p.x - s.center.x) > s.size.x / 2 || std::fabs(p.z - s.center.z) > s.size.y / 2)
    return std::nullopt;
  return t;
}

}  // namespace

SimulatedArTracker::SimulatedArTracker(SimulatedRoom room, std::function<SimulatedPhoneInput()> source)
    : room_(room), source_(source ? std::move(source) : ReadEngineInput), surfaces_(room_.Surfaces()) {
  // Surfaces of one name count their seconds together.
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    // One past the last counter means no earlier surface has this name. Names A, B, A give
    // counter_ 0, 1, 0 and two counters.
    size_t counter = lookedAt_.size();
    for (size_t j = 0; j < i; ++j)
      if (surfaces_[j].name == surfaces_[i].name) {
        counter = counter_[j];
        break;
      }
    if (counter == lookedAt_.size()) lookedAt_.push_back(0.0);
    counter_.push_back(counter);
  }
}

ArPose SimulatedArTracker::TrackPose(const ArPose& last, double seconds) {
  const SimulatedPhoneInput in = source_();
  const engine::Vector3 f = last.rotation * engine::Vector3::Forward();
  float yaw = std::atan2(f.x, f.z) * kRadToDeg;
  // Rounding can push f.y just past 1, where asin would give NaN.
  float pitch = std::asin(engine::Clamp(f.y, -1.0f, 1.0f)) * kRadToDeg;  // up is positive
  if (in.turning) {
    yaw += in.mouseDelta.x * kDegreesPerPixel;
    // Stopping short of straight up or down keeps a horizontal part in the forward vector, from
    // which the next call recovers the yaw.
    pitch = engine::Clamp(pitch + in.mouseDelta.y * kDegreesPerPixel, -kMaxPitch, kMaxPitch);
  }
  // Movement uses the yaw alone, so walking ahead while looking down does not change the phone's
  // height.
  const engine::Quaternion heading = engine::Quaternion::AngleAxis(yaw, engine::Vector3::Up());
  const engine::Vector3 ahead = heading * engine::Vector3::Forward();
  const engine::Vector3 right = heading * engine::Vector3::Right();
  const float step = kMetresPerSecond * static_cast<float>(seconds);
  engine::Vector3 position = last.position + right * (in.move.x * step) +
                             engine::Vector3::Up() * (in.move.y * step) + ahead * (in.move.z * step);
  ArPose pose;
  pose.position = room_.Contain(position);
  // Tilting up is a negative turn about the right axis.
  pose.rotation = heading * engine::Quaternion::AngleAxis(-pitch, engine::Vector3::Right());
  return pose;
}

std::vector<ArSurface> SimulatedArTracker::FindSurfaces(const engine::Camera& camera, double seconds) {
  const std::vector<ArSurface>& surfaces = surfaces_;
  std::vector<bool> seen(surfaces.size(), false);
  // A grid of points over the middle of the picture: what the tracker can make out.
  engine::Engine* e = engine::Engine::Current();
  const engine::Vector2 screen = e ? e->screenSize() : engine::Vector2{1280, 720};
  for (float u : {0.25f, 0.5f, 0.75f})
    for (float v : {0.25f, 0.5f, 0.75f}) {
      const engine::Ray ray = camera.ScreenPointToRay({screen.x * u, screen.y * v, 0});
      int nearest = -1;
      float best = kMaxRange;
      for (size_t i = 0; i < surfaces.size(); ++i)
        if (auto t = HitFromAbove(ray, surfaces[i], kMaxRange); t && *t <= best) {
          best = *t;
          nearest = static_cast<int>(i);
        }
      if (nearest >= 0) seen[nearest] = true;
    }
  std::vector<ArSurface> ready;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    if (!seen[i]) continue;
    double& looked = lookedAt_[counter_[i]];
    const bool wasFound = looked >= kSecondsToFind;
    looked += seconds;
    // Reports only the step that crosses the threshold: with steps of 0.5 s, the third reaches 1.5
    // and reports, the fourth does not. Of surfaces sharing a counter, only the one that crosses
    // it is returned.
    if (!wasFound && looked >= kSecondsToFind) ready.push_back(surfaces[i]);
  }
  return ready;
}

// The first match is enough, since surfaces of one name share a counter; an unknown name gives 0.
double SimulatedArTracker::SecondsLookedAt(const std::string& surface) const {
  for (size_t i = 0; i < surfaces_.size(); ++i)
    if (surfaces_[i].name == surface) return lookedAt_[counter_[i]];
  return 0.0;
}

}  // namespace platform
