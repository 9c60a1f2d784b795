// Draws the 3D scene through the main camera: every visible MeshRenderer with its named mesh (built
// from the engine's MeshRecipes on first sight) and material, the room with its floor and the table
// under the first mesh that carries props, particle bursts and trails. One light casts shadows
// (a shadow map over the play area), a sky-and-ground ambient fills in, soft contact shades sit
// under the props; glass and clear plastic are drawn last, farthest first.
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
class MeshRenderer;

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  int translucentStart = 0;  // index where the see-through triangles begin
  std::vector<SurfaceRange> ranges;
  Vector3 boundsMin, boundsMax;
  void Upload(const MeshData& data);
  void DrawRange(const SurfaceRange& range) const;
  void Draw() const;  // all of it, as one (the shadow map's depth)
  bool hasSeeThrough() const { return translucentStart < indexCount; }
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
  struct Top {  // a flat top props can rest on, in its own frame
    Matrix4x4 worldToLocal;
    Vector2 halfExtent;  // local x and z
    float y;             // world height of the top
  };
  struct Item {
    MeshRenderer* renderer;
    CachedMesh* mesh;
    Matrix4x4 model;
  };

  // What every program of the frame shares, set on a program the first time it is used.
  struct Frame {
    Matrix4x4 viewProj, shadowMatrix;
    Vector3 eye;
    bool shadows = false;
    int number = 0;
  };
  // Per draw: the material's tint, texture scroll and pattern, and the mesh's foot.
  struct DrawState {
    Color tint = Color::White();
    int pattern = 0;
    Vector2 uvOffset, uvScale{1, 1};
    Vector2 baseY;
    bool unlit = false;
    bool shadowed = false;  // takes the light's shadow map
  };

  // `fitted`: the size of the box collider the mesh is fitted to, or zero.
  CachedMesh& MeshFor(MeshRecipes& recipes, const std::string& name, Vector3 fitted);
  // The lit program of a surface and variant (scene_shaders::kShadowed, kFoot), built on first
  // use; the flat one for what is unlit or glows.
  GlProgram& ProgramFor(Surface surface, bool unlit, int variant);
  GlProgram& Use(GlProgram& program);
  void SetModel(GlProgram& program, const Matrix4x4& model);
  // Draws the mesh's solid runs, or its see-through ones, each with its surface's program.
  void DrawMesh(const GpuMesh& mesh, const Matrix4x4& model, const DrawState& state, bool seeThrough);
  void PlaceRoom(const std::vector<Top>& carriers, MeshRecipes& recipes);
  void DrawShadowMap(const std::vector<Item>& items);
  void DrawItem(const Item& item, bool seeThrough);
  static bool Fading(const Item& item);  // its material's alpha is below one: drawn blended
  void DrawContactShades(const std::vector<Item>& items);
  float SurfaceBelow(Vector3 p) const;
  void DrawTrails(const Camera& camera);
  void DrawParticles(MeshRecipes& recipes, const Camera& camera);

  static constexpr int kVariants = 4;
  static constexpr int kLitPrograms = kSurfaceKinds * kVariants;
  GlProgram lit_[kLitPrograms];
  bool litTried_[kLitPrograms] = {};
  int litFrame_[kLitPrograms] = {};
  GlProgram baked_[kSurfaceKinds];  // the room's flat surfaces, by surface
  bool bakedTried_[kSurfaceKinds] = {};
  int bakedFrame_[kSurfaceKinds] = {};
  GlProgram flat_, depth_;
  int flatFrame_ = 0;
  Frame frame_;
  unsigned noiseTexture_ = 0, detailTexture_ = 0;
  std::map<std::string, std::unique_ptr<CachedMesh>> meshes_;
  GpuMesh disc_, cube_;
  unsigned trailVao_ = 0, trailVbo_ = 0;
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  Matrix4x4 shadowMatrix_;
  bool shadowsReady_ = false;
  std::vector<Top> surfaces_;
  // The room and table, placed under the carrier this frame.
  CachedMesh* room_ = nullptr;
  CachedMesh* table_ = nullptr;
  Matrix4x4 roomModel_, tableModel_;
  float floorY_ = -0.75f;
  int drawCalls_ = 0;
};

}  // namespace engine
