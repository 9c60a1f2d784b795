// A plain room and table, made in code: floor, walls and ceiling, and the table the belt stands
// on. The scene renderer draws them when the game has no "Room" and "Table" recipes of its own.
#pragma once

#include "engine/core/math.h"
#include "engine/graphics/mesh_builder.h"

namespace engine {

class RoomMeshes {
 public:
  // A table whose top is at y = 0 with the given footprint (x by z metres), centred on the origin.
  static MeshData Table(Vector2 footprint, float height);
  // A square room `size` metres across with its floor at y = 0, centred on the origin.
  static MeshData Shell(float size);
};

}  // namespace engine
