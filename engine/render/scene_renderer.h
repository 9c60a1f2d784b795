// Draws the 3D scene through the main camera: every visible MeshRenderer with its named mesh (built
// from the engine's MeshRecipes on first sight) and material, the room with its floor and the table
// under the first mesh that carries props, soft blob shadows under the props, particle bursts and
// trails. One directional light and an ambient term.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/mesh_recipes.h"
#include "engine/render/gl_program.h"

namespace engine {

class Camera;
class GameObject;

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  Vector3 boundsMin, boundsMax;
  void Upload(const MeshData& data);
  void Draw() const;
  void Release();
};

// A room that stays where it is, whatever the belt does: the simulated room of the AR camera.
struct RoomLayout {
  Vector3 tableTop;        // centre of the table's top
  Vector2 tableFootprint;  // metres along x and z
  float tableHeight = 0.75f;
  Vector3 floorCenter;  // the room's floor, centred here
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Init(std::string& error);
  void Draw(Vector2 viewportPixels);

  bool drawRoom = true;  // the simulated room: floor, walls and the table under the props' carrier
  // Set: the room and its table stand here instead of following the first belt.
  std::optional<RoomLayout> fixedRoom;
  int lastDrawCalls() const { return drawCalls_; }

 private:
  struct CachedMesh {
    GpuMesh surface, frame;
    bool hasFrame = false;
    MeshStyle style;
  };
  struct Surface {  // a flat top props can rest on, in its own frame
    Matrix4x4 worldToLocal;
    Vector2 halfExtent;  // local x and z
    float y;             // world height of the top
  };

  // `fitted`: the size of the box collider the mesh is fitted to, or zero.
  CachedMesh& MeshFor(MeshRecipes& recipes, const std::string& name, Vector3 fitted);
  void SetModel(const Matrix4x4& model);
  void DrawRoom(const std::vector<Surface>& carriers);
  float SurfaceBelow(Vector3 p) const;
  void DrawTrails(const Camera& camera);
  void DrawParticles();

  GlProgram program_;
  std::map<std::string, std::unique_ptr<CachedMesh>> meshes_;
  GpuMesh room_, table_, disc_, cube_;
  Vector2 tableFootprint_;
  unsigned trailVao_ = 0, trailVbo_ = 0;
  std::vector<Surface> surfaces_;
  float floorY_ = -0.75f;
  int drawCalls_ = 0;
};

}  // namespace engine
