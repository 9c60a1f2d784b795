/*
 * Derives the findable surfaces and the phone's limits from the room's dimensions, clamping each
 * axis on its own.
 */
#include "platform/ar/simulated_room.h"

#include <algorithm>

namespace platform {

namespace {
constexpr float kWallMargin = 0.3f;  // metres a phone keeps from the walls, floor and ceiling
}

std::vector<ArSurface> SimulatedRoom::Surfaces() const {
  // The tracker keys its times by these names, so they must differ.
  return {{"Table Top", tableTop, tableFootprint}, {"Floor", floorCenter, {roomSize, roomSize}}};
}

engine::Vector3 SimulatedRoom::Contain(engine::Vector3 p) const {
  // The default room gives 9 / 2 - 0.3 = 4.2 metres either side of the floor's centre.
  const float half = roomSize / 2 - kWallMargin;
  p.x = std::clamp(p.x, floorCenter.x - half, floorCenter.x + half);
  p.z = std::clamp(p.z, floorCenter.z - half, floorCenter.z + half);
  p.y = std::clamp(p.y, floorCenter.y + kWallMargin, floorCenter.y + ceilingHeight - kWallMargin);
  return p;
}

}  // namespace platform
