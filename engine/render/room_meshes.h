// The simulated room the AR view shows around the play area, made in code: floor, walls and
// ceiling, and the table the belt stands on. Drawn by the scene renderer itself; no game object
// names them.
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
