// Scene 0, the AR scene, where the game starts: the phone's camera and the tracking session, the
// surface object, the belt under its placement marker (the belt's start-up builds it and brings in
// the persistent services), the safety warning, and the placement the `placement` setting picks:
// "touch" (touch the surface, press Play) or "guided" (the step-by-step tutorial).
#pragma once

#include <string_view>

namespace engine {
class Scene;
}

namespace game::scenes {

inline constexpr std::string_view kTouchPlacement = "touch";
inline constexpr std::string_view kGuidedPlacement = "guided";
// The belt's rollers reach this far below its top: the belt stands this high on its marker so that
// it rests on the surface the marker lies on.
inline constexpr float kBeltRestHeight = 0.075f;

// The placement the settings ask for: "touch" unless `placement` is "guided" (an unknown value
// is "touch" with a warning).
std::string_view PlacementMode();

void BuildARScene(engine::Scene& scene);

}  // namespace game::scenes
