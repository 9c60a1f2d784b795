// The game's meshes by name ("SodaCan", "Belt", "Sphere", ...), made in code. Sizes are in metres
// around the object's origin, matching the colliders the prop templates give. Unknown names fall
// back on the nearest known kind by a word in the name, or on a small marked crate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh_builder.h"

namespace engine {

struct MeshStyle {
  bool billboard = false;  // turned to face the camera (markers)
  bool unlit = false;      // drawn in its own colours, without light
  bool castsShadow = true;
};

struct LibraryMesh {
  MeshData data;   // takes the material's texture pattern
  MeshData frame;  // drawn in its own colours beside it (the belt's rails and rollers), may be empty
  MeshStyle style;
  std::string resolvedName;  // the kind it was built as (differs for fallbacks)
};

class MeshLibrary {
 public:
  // `boxSize`: the size of a box collider on the same object, for meshes that fit one ("Belt",
  // "Box", "Cube"); zero when there is none.
  static LibraryMesh Build(std::string_view name, Vector3 boxSize = {});
  static const std::vector<std::string>& KnownNames();
  // The room around the play area: floor, walls, and a table whose top is at y = 0 with the given
  // footprint (x by z metres), both centred on the origin.
  static MeshData Table(Vector2 footprint, float height);
  static MeshData RoomShell(float size);
};

}  // namespace engine
