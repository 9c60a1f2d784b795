// The room the simulated phone stands in: a floor, walls and a table. The table top is at the
// world origin; its footprint runs along world x and z. Sizes in metres.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "platform/ar/ar_tracker.h"

namespace platform {

struct SimulatedRoom {
  engine::Vector3 tableTop{0, 0, 0};  // centre of the table's top
  engine::Vector2 tableFootprint{1.1f, 2.5f};
  float tableHeight = 0.75f;
  float roomSize = 9.0f;  // the floor is a square this wide
  engine::Vector3 floorCenter{0, -0.75f, 1.0f};
  float ceilingHeight = 2.8f;  // above the floor

  // The surfaces a tracker can find here, the table top first.
  std::vector<ArSurface> Surfaces() const;
  // Keeps a phone inside the walls, above the floor and below the ceiling.
  engine::Vector3 Contain(engine::Vector3 position) const;
};

}  // namespace platform
