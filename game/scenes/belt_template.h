// The conveyor belt template: the belt manager on its root, the moving surface, the spawn points,
// the container of riding props and the judging volume at its far end. The belt runs along its
// root's forward axis.
#pragma once

#include <string_view>

namespace engine {
class Templates;
}

namespace game::scenes {

inline constexpr std::string_view kConveyorBelt = "ConveyorBelt";

// Belt layout, in metres on the belt's root.
inline constexpr float kBeltLength = 2.0f;
inline constexpr float kBeltWidth = 0.5f;
inline constexpr float kBeltThickness = 0.05f;
inline constexpr float kRailHeight = 0.12f;
inline constexpr float kRailThickness = 0.02f;
inline constexpr float kSpawnHeight = 0.3f;     // above the surface
inline constexpr float kSpawnInset = 0.15f;     // from the belt's near end
inline constexpr float kEndVolumeDepth = 0.1f;  // along the belt, at its far end
inline constexpr float kDriveSpeed = 1.0f;      // metres per second
inline constexpr float kTextureScroll = 0.5f;   // texture lengths per metre of belt travel

void RegisterBeltTemplate(engine::Templates& templates);

}  // namespace game::scenes
