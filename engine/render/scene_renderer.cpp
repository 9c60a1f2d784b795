/*
 * Draws the visible mesh renderers, particles and trails as the main camera sees them, under one
 * directional light. Init comes first, with the GL context current, and makes the programs,
 * textures and shadow target. Draw then gathers the meshes into items, places the room, renders
 * the light's depth, and draws solid things, contact shades and finally whatever is blended. The
 * values that programs share within a frame sit in frame_, and Use sends them to a program when it
 * is first used in that frame. The shades and particles ask surfaces_ and floorY_ what lies
 * beneath them.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/trail_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/render/detail_textures.h"
#include "engine/render/gl_api.h"
#include "engine/render/scene_shaders.h"

namespace engine {

namespace {

// The room's light: a bright window to the right, a pale sky and a warm floor for the ambient.
const Vector3 kLightDir = Vector3{0.42f, 0.82f, -0.38f}.Normalized();
constexpr Color kLightColor{1.0f, 0.96f, 0.88f, 1};
constexpr Color kSky{0.5f, 0.55f, 0.62f, 1};
constexpr Color kGround{0.34f, 0.29f, 0.25f, 1};
constexpr float kShadowReach = 1.7f;  // metres around the table's centre that take shadows
// Metres from the table's top down to the floor, unless fixedRoom gives its own height.
constexpr float kTableHeight = 0.75f;
constexpr float kRoomSize = 9.0f;
constexpr float kRoomHeight = 2.8f;
// Texels a side: the map spans 2 * 1.7 = 3.4 metres, so one texel covers about 4.4 mm.
constexpr int kShadowMapSize = 768;

// Must keep the field order and types of MeshVertex, because SetAttributes describes both with
// MeshVertex's offsets; the assert below compares only the total size.
struct TrailVertex {
  float position[3];
  float normal[3];
  float color[4];
  float uv[2];
  float surface;
};
static_assert(sizeof(TrailVertex) == sizeof(MeshVertex), "trails share the mesh vertex layout");

// Records the layout into the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound before the call. The attribute numbers 0 to 4 have to
// agree with the inputs of the vertex shaders.
void SetAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, surface)));
}

// Normal matrix: the inverse transpose of the model's upper 3x3.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
  Matrix4x4 inv = model.Inverse();
  // GL wants columns one after another, so row r of column c goes to out[c * 3 + r]; reading the
  // inverse with the two swapped transposes it. A model stretched by 2 along x thus scales a
  // normal's x by 0.5, which keeps it square to the surface.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[c * 3 + r] = inv.At(c, r);
}

// Scrambles the bits of h without any state. Each step can be undone, so different inputs give
// different results; 0 stays 0.
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352d;
  h ^= h >> 15;
  h *= 0x846ca68b;
  return h ^ (h >> 16);
}

// A repeatable number from 0 to 1, both ends included, taken from the low 16 bits of the hash.
float Unit(uint32_t h) {
  return static_cast<float>(Mix(h) & 0xffff) / 65535.0f;
}

// An orthographic view from the light, looking down onto `centre`.
Matrix4x4 LightViewProjection(Vector3 centre) {
  // The view stands 5 metres from the centre towards the light and looks back at it; the inverse
  // of that placement takes world points into the light's space.
  Matrix4x4 view = Matrix4x4::TRS(centre + kLightDir * 5.0f,
                                  Quaternion::LookRotation(-kLightDir, Vector3::Up()), Vector3::One())
                       .Inverse();
  Matrix4x4 flip;
  flip.At(2, 2) = -1;  // camera space looks down -z
  Matrix4x4 ortho;
  ortho.At(0, 0) = 1.0f / kShadowReach;
  ortho.At(1, 1) = 1.0f / kShadowReach;
  // Distances of 1 to 10 metres from the light's viewpoint map to depths of -1 to 1. The centre, 5
  // metres away, lands at 10/9 - 11/9, about -0.11. As the whole texture depth of 1 stands for 9
  // metres, the 0.0008 that Draw takes off the compared depth is about 7 mm.
  const float nearPlane = 1.0f, farPlane = 10.0f;
  ortho.At(2, 2) = -2.0f / (farPlane - nearPlane);
  ortho.At(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return ortho * flip * view;
}

// 256 x 256 random bytes, the same every run: the lit programs' noise.
std::vector<uint8_t> NoiseBytes() {
  std::vector<uint8_t> out(256 * 256);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(Mix(static_cast<uint32_t>(i) * 2654435761u) & 0xff);
  return out;
}

}  // namespace

// Makes new GL objects on each call, so call it once for a mesh, or again only after Release.
void GpuMesh::Upload(const MeshData& data) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // The vertex array remembers its index buffer, so this bind has to happen while vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  SetAttributes();
  glBindVertexArray(0);
  indexCount = static_cast<int>(data.indices.size());
  translucentStart = static_cast<int>(std::min(data.translucentStart, data.indices.size()));
  ranges = data.ranges;
  // DrawMesh walks the ranges and would draw nothing for a mesh without them, so such a mesh
  // becomes one Paint range over all its indices.
  if (ranges.empty() && indexCount > 0) ranges.push_back({Surface::Paint, 0, data.indices.size()});
  boundsMin = data.boundsMin;
  boundsMax = data.boundsMax;
}

// The range counts indices while GL wants a byte offset: a start of 300 becomes byte 1200.
void GpuMesh::DrawRange(const SurfaceRange& range) const {
  if (!range.count) return;
  glBindVertexArray(vao);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(range.start * sizeof(uint32_t)));
}

// Draws all the indices in one call whatever their surface, for passes where a single program
// serves the whole mesh: the shadow map and the shade discs.
void GpuMesh::Draw() const {
  if (!indexCount) return;
  glBindVertexArray(vao);
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::Release() {
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ibo) glDeleteBuffers(1, &ibo);
  // With the names at zero, a second Release does nothing.
  vao = vbo = ibo = 0;
}

// Deletes GL objects, so the context must still be current. The programs are freed by GlProgram's
// own destructor.
SceneRenderer::~SceneRenderer() {
  for (auto& [name, mesh] : meshes_) {
    mesh->surface.Release();
    mesh->frame.Release();
  }
  disc_.Release();
  cube_.Release();
  if (trailVao_) glDeleteVertexArrays(1, &trailVao_);
  if (trailVbo_) glDeleteBuffers(1, &trailVbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  if (noiseTexture_) glDeleteTextures(1, &noiseTexture_);
  if (detailTexture_) glDeleteTextures(1, &detailTexture_);
}

// Needs a current GL context. A shadow framebuffer that the driver rejects does not make Init
// fail: shadowsReady_ stays false and Draw goes on without shadows.
bool SceneRenderer::Init(std::string& error) {
  if (!flat_.Build("flat", scene_shaders::kLitVertex, scene_shaders::kFlatFragment) ||
      !depth_.Build("shadow depth", scene_shaders::kDepthVertex, scene_shaders::kDepthFragment) ||
      !ProgramFor(Surface::Paint, false, 0).id()) {
    error = "the scene shaders do not build";
    return false;
  }
  // Every program now rather than at first sight: building one takes the software renderer tens
  // of milliseconds, a hitch the first time a glass bottle shatters.
  for (int k = 0; k < kSurfaceKinds; ++k)
    for (int variant = 0; variant < kVariants; ++variant) ProgramFor(static_cast<Surface>(k), false, variant);
  const std::vector<uint8_t> noise = NoiseBytes();
  glGenTextures(1, &noiseTexture_);
  glBindTexture(GL_TEXTURE_2D, noiseTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 256, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const std::vector<uint8_t> detail = PaintDetailTexture();
  glGenTextures(1, &detailTexture_);
  glBindTexture(GL_TEXTURE_2D, detailTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDetailTextureSize, kDetailTextureSize, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, detail.data());
  glGenerateMipmap(GL_TEXTURE_2D);  // the far floor's seams would shimmer without
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // A black disc of radius 1, which DrawContactShades scales to the size of each shade.
  MeshBuilder disc;
  disc.Disc({0, 0, 0}, 1.0f, {0, 0, 0, 1});
  disc_.Upload(disc.Take());
  // The piece for particle systems that name no mesh. Its own size does not matter, since
  // DrawParticles divides by the measured bounds.
  MeshBuilder cube;
  cube.Box({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, 0.3f);
  cube_.Upload(cube.Take());
  // The layout is recorded once, against a buffer that is still empty. DrawTrails refills that
  // same buffer, so the vertex array stays valid.
  glGenVertexArrays(1, &trailVao_);
  glGenBuffers(1, &trailVbo_);
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
  SetAttributes();
  glBindVertexArray(0);

  // The light's depth, compared in the lookup so that the hardware blends four texels at once.
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Beyond the map's edge the border's depth is the farthest: everything there is lit.
  gl::ClampDepthToFarthest();
  // A lookup returns how far the given depth passes the test against the stored one: 1 where it is
  // no farther from the light (lit), 0 where something nearer was drawn.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  gl::DrawIntoNoColourBuffer();
  // There is no colour attachment, and desktop GL calls a framebuffer incomplete when its read
  // buffer names a missing one.
  glReadBuffer(GL_NONE);
  shadowsReady_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

SceneRenderer::CachedMesh& SceneRenderer::MeshFor(MeshRecipes& recipes, const std::string& name,
                                                  Vector3 fitted) {
  std::string key = name;
  if (fitted.x > 0) {
    // Appended piece by piece: GCC 12 misreads "@" + std::to_string(...) as an overlapping copy.
    key.append("@").append(std::to_string(fitted.x)).append(",").append(std::to_string(fitted.y));
    key.append(",").append(std::to_string(fitted.z));
  }
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return *it->second;
  BuiltMesh built = recipes.Build(name, fitted);
  auto mesh = std::make_unique<CachedMesh>();
  mesh->surface.Upload(built.surface);
  // The frame is optional, and hasFrame spares the draw passes an empty mesh.
  if (!built.frame.vertices.empty()) {
    mesh->frame.Upload(built.frame);
    mesh->hasFrame = true;
  }
  mesh->style = built.style;
  return *meshes_.emplace(key, std::move(mesh)).first->second;
}

// Picks the program for a surface: the flat one for unlit meshes, Glow and kinds out of range, a
// baked one for kinds with a baked pattern, otherwise the lit program of that kind and variant.
// Programs are built on the first request, which Init makes for every kind and variant.
GlProgram& SceneRenderer::ProgramFor(Surface surface, bool unlit, int variant) {
  const int k = static_cast<int>(surface);
  if (unlit || surface == Surface::Glow || k < 0 || k >= kSurfaceKinds) return flat_;
  if (const char* pattern = scene_shaders::BakedPattern(k)) {
    if (!bakedTried_[k]) {
      // Set before building, so that a shader that does not compile is tried and logged once
      // rather than every frame.
      bakedTried_[k] = true;
      const std::string vertex = scene_shaders::Baked(scene_shaders::kBakedVertex, pattern);
      const std::string fragment = scene_shaders::Baked(scene_shaders::kBakedFragment, pattern);
      baked_[k].Build((std::string("scene ") + pattern).c_str(), vertex.c_str(), fragment.c_str());
    }
    if (baked_[k].id()) return baked_[k];
    // This fallback ends only because Paint has no baked pattern of its own; with one, a failed
    // build would call itself without end.
    return ProgramFor(Surface::Paint, false, variant);
  }
  // The mask keeps the variant inside its kind's block of slots, and works only while kVariants is
  // a power of two.
  const int slot = k * kVariants + (variant & (kVariants - 1));
  if (!litTried_[slot]) {
    litTried_[slot] = true;
    const std::string fragment = scene_shaders::LitFragment(k, variant);
    const std::string name = "scene surface " + std::to_string(k) + " variant " + std::to_string(variant);
    if (!lit_[slot].Build(name.c_str(), scene_shaders::kLitVertex, fragment.c_str()) && slot != 0)
      return ProgramFor(Surface::Paint, false, 0);
  }
  return lit_[slot].id() ? lit_[slot] : flat_;
}

// Makes p current and, once a frame, sends it the shared values of frame_. GL keeps uniforms with
// their program, so later calls in the same frame skip that. Draw must therefore raise
// frame_.number and fill frame_ before the first call.
GlProgram& SceneRenderer::Use(GlProgram& p) {
  p.Use();
  int* stamp = &flatFrame_;
  // The program's address tells which array it belongs to, and its index there picks the frame
  // stamp.
  if (&p >= &lit_[0] && &p < &lit_[0] + kLitPrograms) stamp = &litFrame_[&p - &lit_[0]];
  if (&p >= &baked_[0] && &p < &baked_[0] + kSurfaceKinds) stamp = &bakedFrame_[&p - &baked_[0]];
  // The depth program keeps no stamp, since DrawShadowMap gives it the light's matrix itself.
  if (&p == &depth_ || *stamp == frame_.number) return p;
  *stamp = frame_.number;
  glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, frame_.viewProj.m);
  if (&p == &flat_) return p;
  glUniform3f(p.Uniform("uLightDir"), kLightDir.x, kLightDir.y, kLightDir.z);
  glUniform3f(p.Uniform("uLightColor"), kLightColor.r, kLightColor.g, kLightColor.b);
  glUniform3f(p.Uniform("uSky"), kSky.r, kSky.g, kSky.b);
  glUniform3f(p.Uniform("uGround"), kGround.r, kGround.g, kGround.b);
  glUniform3f(p.Uniform("uCameraPos"), frame_.eye.x, frame_.eye.y, frame_.eye.z);
  glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, frame_.shadowMatrix.m);
  // These sampler numbers have to match the texture units that Draw binds: 3 shadow map, 4 noise,
  // 5 detail.
  glUniform1i(p.Uniform("uShadowMap"), 3);
  glUniform1i(p.Uniform("uNoise"), 4);
  glUniform1i(p.Uniform("uDetail"), 5);
  return p;
}

// glUniform calls act on the program in use, so `program` must already be current.
void SceneRenderer::SetModel(GlProgram& program, const Matrix4x4& model) {
  glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, model.m);
  // The depth pass has no use for normals, which saves it a matrix inverse for each mesh.
  if (&program == &depth_) return;
  float normal[9];
  NormalMatrix(model, normal);
  glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, normal);
}

// Draws only the ranges whose see-through state matches the argument, so a mesh with both kinds
// needs two calls: one in the solid pass and one in the blended pass.
void SceneRenderer::DrawMesh(const GpuMesh& mesh, const Matrix4x4& model, const DrawState& state,
                             bool seeThrough) {
  for (const SurfaceRange& range : mesh.ranges) {
    if (IsSeeThrough(range.surface) != seeThrough) continue;
    int variant = frame_.shadows && state.shadowed ? scene_shaders::kShadowed : 0;
    // A positive baseY.y asks for foot shading; DrawItem leaves it at zero for whatever should
    // have none.
    if (state.baseY.y > 0) variant |= scene_shaders::kFoot;
    GlProgram& p = Use(ProgramFor(range.surface, state.unlit, variant));
    const float glow = range.surface == Surface::Glow ? 1.12f : 1.0f;
    glUniform4f(p.Uniform("uTint"), state.tint.r * glow, state.tint.g * glow, state.tint.b * glow,
                state.tint.a);
    glUniform1i(p.Uniform("uPattern"), state.pattern);
    if (&p != &flat_) {
      glUniform2f(p.Uniform("uUVOffset"), state.uvOffset.x, state.uvOffset.y);
      glUniform2f(p.Uniform("uUVScale"), state.uvScale.x, state.uvScale.y);
      glUniform2f(p.Uniform("uBaseY"), state.baseY.x, state.baseY.y);
    }
    SetModel(p, model);
    mesh.DrawRange(range);
    ++drawCalls_;
  }
}

// Height of the highest known top under p, or the floor when none is there. Each top has its own
// yawed frame, so a turned belt is tested along its own sides, and halfExtent.y is measured along
// that frame's z.
float SceneRenderer::SurfaceBelow(Vector3 p) const {
  float best = floorY_;
  for (const Top& s : surfaces_) {
    Vector3 local = s.worldToLocal.MultiplyPoint(p);
    // The 2 cm of tolerance let a point that has sunk a little still find its surface: one at 0.49
    // counts as standing on a top at 0.50.
    if (std::fabs(local.x) <= s.halfExtent.x && std::fabs(local.z) <= s.halfExtent.y && s.y <= p.y + 0.02f)
      best = std::max(best, s.y);
  }
  return best;
}

// Draws one frame into the default framebuffer. Without a main camera it only clears to a dark
// grey.
void SceneRenderer::Draw(Vector2 viewport) {
  drawCalls_ = 0;
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
  Camera* camera = Camera::main();
  Color bg = camera ? camera->backgroundColor : Color{0.1f, 0.11f, 0.13f, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return;

  static MeshRecipes primitivesOnly;  // for an engine the game has given no recipes
  Engine* engine = Engine::Current();
  MeshRecipes* found = engine ? engine->FindModule<MeshRecipes>() : nullptr;
  MeshRecipes& recipes = found ? *found : primitivesOnly;

  std::vector<Item> items;
  std::vector<Top> carriers;
  ForEachObject([&](GameObject& o) {
    if (o.IsBeingDestroyed() || !o.activeInHierarchy()) return;
    for (MeshRenderer* r : o.GetComponents<MeshRenderer>()) {
      if (!r->isVisible() || r->mesh.empty()) continue;
      const MeshRecipe* recipe = recipes.Resolve(r->mesh);
      // Only recipes that fit a box collider get its size; the others, and objects without a
      // collider, are built with a zero size.
      auto* box = recipe && recipe->style.fitsBoxCollider ? o.GetComponent<BoxCollider>() : nullptr;
      CachedMesh& mesh = MeshFor(recipes, r->mesh, box ? box->size() : Vector3{});
      Matrix4x4 model = o.transform().localToWorldMatrix();
      // A fitted mesh is built around its own origin, so it has to move to the collider's centre.
      if (box) model = model * Matrix4x4::TRS(box->center(), Quaternion::Identity(), Vector3::One());
      if (mesh.style.billboard)
        model = Matrix4x4::TRS(o.transform().position(), camera->transform().rotation(),
                               o.transform().lossyScale());
      items.push_back({r, &mesh, model});
      if (mesh.style.carriesProps) {
        // The top, in a frame with y up: its local y runs along it and -z is up.
        const GpuMesh& m = mesh.surface;
        Vector3 top = model.MultiplyPoint({0, 0, m.boundsMin.z});
        Vector3 along = model.MultiplyVector({0, 1, 0}).Normalized();
        // Only the horizontal heading is kept, so a tilted carrier counts as level for whatever
        // stands on it.
        Quaternion yaw = Quaternion::LookRotation({along.x, 0, along.z}, Vector3::Up());
        Top s;
        s.y = top.y;
        s.worldToLocal = Matrix4x4::TRS(top, yaw, Vector3::One()).Inverse();
        Vector3 scale = o.transform().lossyScale();
        // Half the width, then half the length along the belt, which is z in the yawed frame. Both
        // count from the mesh's origin, so the mesh has to be centred in x and y.
        s.halfExtent = {(m.boundsMax.x - m.boundsMin.x) * 0.5f * scale.x,
                        (m.boundsMax.y - m.boundsMin.y) * 0.5f * scale.y};
        carriers.push_back(s);
      }
    }
  });
  // PlaceRoom adds the table to this list, so the carriers have to be in it first.
  surfaces_ = carriers;
  // With drawRoom off these stay null, which skips the room, the table and the table's shade.
  room_ = table_ = nullptr;
  if (drawRoom) PlaceRoom(carriers, recipes);

  // The light's shadow map covers the table and what stands on it.
  Vector3 centre = carriers.empty() ? camera->transform().position() + camera->transform().forward() * 1.5f
                                    : carriers[0].worldToLocal.Inverse().MultiplyPoint({0, 0, 0});
  shadowMatrix_ = LightViewProjection(centre);
  const bool shadows = shadowsReady_;
  if (shadows) DrawShadowMap(items);
  // The shadow pass has set the viewport to the size of its map.
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // A shake moves the view only: in camera axes, x right, y up, z forward (-z once flipped).
  Matrix4x4 shake = Matrix4x4::TRS({-camera->renderOffset.x, -camera->renderOffset.y, camera->renderOffset.z},
                                   Quaternion::Identity(), Vector3::One());
  // Makes every stamp in Use out of date, so each program receives this frame's values again.
  ++frame_.number;
  // The shake sits between projection and view, so it shifts the picture in camera axes;
  // frame_.eye keeps the unshaken position.
  frame_.viewProj = camera->projectionMatrix() * shake * camera->worldToCameraMatrix();
  frame_.eye = camera->transform().position();
  // Into the map's texture space (0 to 1), the compared depth a little nearer the light.
  frame_.shadowMatrix =
      Matrix4x4::TRS({0.5f, 0.5f, 0.5f - 0.0008f}, Quaternion::Identity(), {0.5f, 0.5f, 0.5f}) *
      shadowMatrix_;
  frame_.shadows = shadows;
  const Vector3 eye = frame_.eye;
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, noiseTexture_);
  glActiveTexture(GL_TEXTURE5);
  glBindTexture(GL_TEXTURE_2D, detailTexture_);
  // Leaves unit 0 active, so that later texture binds do not replace the three above.
  glActiveTexture(GL_TEXTURE0);

  // The room lies outside the shadow map but for the floor, which the table's shade darkens
  // instead; the table takes the shadows of the belt and the props.
  const DrawState plain;
  DrawState shadowed;
  shadowed.shadowed = true;
  // Nearest first, so that the depth test spares the shading of what lies hidden behind: the props
  // and the belt, then the table under them, then the room.
  for (const Item& it : items)
    if (!Fading(it)) DrawItem(it, false);
  if (table_) DrawMesh(table_->surface, tableModel_, shadowed, false);
  if (room_) DrawMesh(room_->surface, roomModel_, plain, false);
  DrawContactShades(items);

  // See-through parts last, farthest first, over what is solid and without hiding each other;
  // with them whatever is fading out, solid parts and all.
  std::vector<const Item*> seeThrough;
  // Takes items with see-through parts and those fading out, but drops those with an alpha of
  // 0.003 or less, which would hardly show.
  for (const Item& it : items)
    if ((it.mesh->surface.hasSeeThrough() || Fading(it)) && it.renderer->material().color.a > 0.003f)
      seeThrough.push_back(&it);
  // Blending depends on order, so the farther item goes first. The distance is that of each item's
  // origin, so the parts of one mesh are not sorted among themselves.
  std::sort(seeThrough.begin(), seeThrough.end(), [&](const Item* a, const Item* b) {
    Vector3 pa = a->model.MultiplyPoint({0, 0, 0}), pb = b->model.MultiplyPoint({0, 0, 0});
    return (pa - eye).SqrMagnitude() > (pb - eye).SqrMagnitude();
  });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Item* it : seeThrough) {
    // A fading item was left out of the solid pass, so its solid ranges are drawn here, before its
    // see-through ones.
    if (Fading(*it)) DrawItem(*it, false);
    DrawItem(*it, true);
  }
  DrawParticles(recipes, *camera);
  DrawTrails(*camera);
  // glClear obeys this mask: left off, the next frame would keep the old depths.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Any alpha under 0.999 moves the whole item from the solid pass to the blended one; the small
// margin absorbs rounding.
bool SceneRenderer::Fading(const Item& it) {
  return it.renderer->material().color.a < 0.999f;
}

void SceneRenderer::DrawItem(const Item& it, bool seeThrough) {
  const Material& mat = it.renderer->material();
  const MeshStyle& style = it.mesh->style;
  const GpuMesh& m = it.mesh->surface;
  DrawState state;
  state.tint = mat.color;
  state.unlit = style.unlit;
  state.shadowed = true;
  // A texture named by the material wins over the one in the mesh's style.
  const std::string& texture = mat.mainTexture.empty() ? style.texture : mat.mainTexture;
  state.pattern = texture == kSlatsTexture ? 1 : 0;
  state.uvOffset = mat.mainTextureOffset;
  state.uvScale = mat.mainTextureScale;
  // A prop's foot sits in the shade of what it stands on; the carrier and markers have none.
  const bool prop = style.castsShadow && !style.carriesProps && !style.unlit;
  const float height = m.boundsMax.y - m.boundsMin.y;
  // The lowest y, and a factor that grows from 0 at the foot to 1 at 22% of the height. For a prop
  // 0.12 metres tall that is 1 / 0.0264, about 37.9, reaching 1 at 2.6 cm. The check on height
  // avoids dividing by zero for a flat mesh.
  state.baseY = {m.boundsMin.y, prop && height > 1e-4f ? 1.0f / (0.22f * height) : 0.0f};
  DrawMesh(m, it.model, state, seeThrough);
  // The frame takes neither the material's tint nor its pattern, and is drawn only with the solid
  // ranges so that it does not appear twice.
  DrawState frame;
  frame.shadowed = true;
  if (!seeThrough && it.mesh->hasFrame) DrawMesh(it.mesh->frame, it.model, frame, false);
}

// Fills the shadow texture with depths seen from the light. It leaves its own viewport set, and
// expects depth writing to be on, as Draw leaves it.
void SceneRenderer::DrawShadowMap(const std::vector<Item>& items) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Only after the clear: the scissor would also keep glClear away from the outer ring.
  gl::BeginShadowEdge(kShadowMapSize);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths a little away from the light, so that lit faces do not shade
  // themselves.
  glPolygonOffset(1.5f, 2.0f);
  depth_.Use();
  glUniformMatrix4fv(depth_.Uniform("uViewProj"), 1, GL_FALSE, shadowMatrix_.m);
  // The table casts only onto the floor, which has its shade instead: it is left out.
  for (const Item& it : items) {
    const MeshStyle& style = it.mesh->style;
    // Something fading out loses its shadow at once when its alpha falls below one half.
    if (style.unlit || style.billboard || it.renderer->material().color.a < 0.5f) continue;
    // Props cast; the carrier casts its rails and rollers (its frame) and its own top.
    SetModel(depth_, it.model);
    if (style.castsShadow || style.carriesProps) {
      it.mesh->surface.Draw();
      ++drawCalls_;
    }
    if (it.mesh->hasFrame) {
      it.mesh->frame.Draw();
      ++drawCalls_;
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  gl::EndShadowEdge();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::DrawContactShades(const std::vector<Item>& items) {
  // Soft dark discs where a prop meets what it stands on: the light the shadow map misses there.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The discs are still tested against depth but write none, so overlapping shades do not hide
  // each other.
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the discs towards the viewer in depth; they lie almost in the plane of the surface and
  // would flicker against it.
  glPolygonOffset(-2, -2);
  GlProgram& p = Use(flat_);
  glUniform1i(p.Uniform("uPattern"), 3);
  for (const Item& it : items) {
    if (!it.mesh->style.castsShadow) continue;
    Vector3 c = it.model.MultiplyPoint({0, 0, 0});
    Vector3 lo = it.mesh->surface.boundsMin, hi = it.mesh->surface.boundsMax;
    Vector3 scale = it.renderer->transform().lossyScale();
    float radius = std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f * std::max(scale.x, scale.z);
    // Takes the origin to be at mid-height and leaves rotation out of account, so the result is an
    // estimate for a prop lying on its side.
    float halfHeight = (hi.y - lo.y) * 0.5f * scale.y;
    float ground = SurfaceBelow(c);
    // Space under the prop: an origin at 0.56, a half height of 0.06 and a surface at 0.50 give 0.
    // A slightly negative gap means it has sunk in, and still gets a full shade.
    float gap = c.y - halfHeight - ground;
    if (gap < -0.05f || gap > 0.08f || radius <= 0) continue;  // what flies has its shadow only
    // Falls from 1 on contact to 0 at 8 cm. At 4 cm it is 0.5, and being squared leaves an alpha
    // of 0.38 * 0.25, about 0.1.
    float fade = Clamp01(1.0f - std::max(gap, 0.0f) / 0.08f);
    glUniform4f(p.Uniform("uTint"), 0, 0, 0, 0.38f * fade * fade);
    float r = std::max(radius * 1.05f, 0.02f) * (1.0f + 0.6f * std::max(gap, 0.0f));
    SetModel(p, Matrix4x4::TRS({c.x, ground + 0.001f, c.z}, Quaternion::Identity(), {r, 1, r}));
    disc_.Draw();
    ++drawCalls_;
  }
  // The table's shade on the floor, pushed away from the light: the floor takes no shadow map.
  if (table_) {
    const Vector3 centre = tableModel_.MultiplyPoint({0, 0, 0});
    const Vector3 size = table_->surface.boundsMax - table_->surface.boundsMin;
    const float drop = centre.y - floorY_;
    // Half the distance the top's shadow would travel on its way to the floor. With a drop of 0.75
    // metres that is about -0.19 in x and 0.17 in z.
    const Vector3 away{-kLightDir.x / kLightDir.y * drop * 0.5f, 0, -kLightDir.z / kLightDir.y * drop * 0.5f};
    const Vector3 x = tableModel_.MultiplyVector({1, 0, 0}), z = tableModel_.MultiplyVector({0, 0, 1});
    // The disc has radius 1, so these scales are radii: a table 1.1 metres wide gets a shade about
    // 1.58 across. It lies 12 mm above the floor.
    Matrix4x4 shade =
        Matrix4x4::TRS({centre.x + away.x, floorY_ + 0.012f, centre.z + away.z},
                       Quaternion::LookRotation(z, Vector3::Up()), {size.x * 0.72f, 1, size.z * 0.62f});
    (void)x;
    glUniform4f(p.Uniform("uTint"), 0, 0, 0, 0.6f);
    SetModel(p, shade);
    disc_.Draw();
    ++drawCalls_;
  }
  glUniform1i(p.Uniform("uPattern"), 0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Sets floorY_, both models and both mesh pointers, and adds the table to surfaces_. It has to run
// before the contact shades and particles, which look up the ground through SurfaceBelow.
void SceneRenderer::PlaceRoom(const std::vector<Top>& carriers, MeshRecipes& recipes) {
  // The table sits under the first mesh that carries props (the belt), a little wider and longer;
  // without one it stands where the camera looks, so that scanning for a surface still shows the room.
  Vector3 top{0, 0, 0};
  Quaternion yaw = Quaternion::Identity();
  Vector2 footprint{1.1f, 2.5f};
  if (!carriers.empty()) {
    Matrix4x4 localToWorld = carriers[0].worldToLocal.Inverse();
    top = localToWorld.MultiplyPoint({0, 0, 0});
    Vector3 along = localToWorld.MultiplyVector({0, 0, 1});
    yaw = Quaternion::LookRotation({along.x, 0, along.z}, Vector3::Up());
    // A belt 0.6 metres wide and 2 long gets a table of 1.15 by 2.4.
    footprint = {carriers[0].halfExtent.x * 2 + 0.55f, carriers[0].halfExtent.y * 2 + 0.4f};
    // The carrier's lowest part (a belt's rollers, 7.5 cm under its top) rests on the table.
    top.y -= 0.075f;
  }
  float tableHeight = kTableHeight;
  // A fixed room overrides everything worked out from the carrier, including the heading.
  if (fixedRoom) {
    top = fixedRoom->tableTop;
    yaw = Quaternion::Identity();
    footprint = fixedRoom->tableFootprint;
    tableHeight = fixedRoom->tableHeight;
  }
  // A belt top at 0.9 puts the table at 0.825 and the floor at 0.075.
  floorY_ = top.y - tableHeight;
  const Vector3 roomAt = fixedRoom ? fixedRoom->floorCenter : Vector3{top.x, floorY_, top.z + 1.0f};
  // In a fixed room the floor's own position decides, whatever the table's height would give.
  if (fixedRoom) floorY_ = roomAt.y;
  // The room and table are the game's own recipes, handed over with the rest; without them the
  // props' carrier floats over nothing.
  auto meshFor = [&](const char* name, Vector3 size) -> CachedMesh* {
    return recipes.Has(name) ? &MeshFor(recipes, name, size) : nullptr;
  };
  // The size is part of the key in MeshFor, so a different footprint builds another table.
  room_ = meshFor("Room", {kRoomSize, kRoomHeight, kRoomSize});
  table_ = meshFor("Table", {footprint.x, tableHeight, footprint.y});
  roomModel_ = Matrix4x4::TRS(roomAt, yaw, Vector3::One());
  tableModel_ = Matrix4x4::TRS(top, yaw, Vector3::One());
  Top table;
  table.y = top.y;
  table.worldToLocal = Matrix4x4::TRS(top, yaw, Vector3::One()).Inverse();
  table.halfExtent = footprint * 0.5f;
  // Added even when there is no table mesh, so SurfaceBelow still finds a top at that height.
  surfaces_.push_back(table);
}

// Works out each piece from the system's time and a seed alone, so nothing is stored between
// frames. It relies on Draw having switched blending on and depth writing off.
void SceneRenderer::DrawParticles(MeshRecipes& recipes, const Camera&) {
  // The particle system keeps only timing; its pieces are worked out here, the same every time:
  // thrown out, falling, resting where they land, fading at the end.
  for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
    if (!ps->isPlaying()) continue;
    // The lower limit keeps the division by duration below from dividing by zero.
    const float duration = std::max(ps->duration, 0.05f);
    const float t = ps->loop ? std::fmod(ps->time(), duration) : ps->time();
    const float life = Clamp01(t / duration);
    // Full strength for the first 60% of the life, then a straight fall to 0: at 80% it is 0.5.
    const float fade = 1.0f - Clamp01((life - 0.6f) / 0.4f);
    const Vector3 origin = ps->transform().position();
    const float size = std::max(ps->size, 0.002f);
    // Half a piece above the surface, so that pieces rest on it instead of sinking to their
    // middle.
    const float ground = SurfaceBelow(origin) + size * 0.5f;
    const GpuMesh* piece = &cube_;
    if (!ps->mesh.empty()) piece = &MeshFor(recipes, ps->mesh, {}).surface;
    const float meshSize =
        std::max({piece->boundsMax.x - piece->boundsMin.x, piece->boundsMax.y - piece->boundsMin.y,
                  piece->boundsMax.z - piece->boundsMin.z, 1e-4f});
    // Brings the mesh's longest side to `size`: a mesh 0.2 metres long drawn at 0.02 is scaled by
    // 0.1.
    const float scale = size / meshSize;
    // Taken from the object's handle, so a system throws its pieces the same way each frame while
    // systems with different handles differ.
    const uint32_t seed = ps->gameObject().handle().index1 * 977u;
    const int count = std::clamp(ps->count, 0, 200);
    for (int k = 0; k < count; ++k) {
      const uint32_t i = static_cast<uint32_t>(k);
      Vector3 out{Unit(seed + i * 3) * 2 - 1, 0, Unit(seed + i * 3 + 2) * 2 - 1};
      // A direction too short to normalise becomes the x axis.
      out = out.SqrMagnitude() > 1e-6f ? out.Normalized() : Vector3{1, 0, 0};
      const float up = ps->upward * (0.5f + Unit(seed + i * 3 + 1));
      const float speed = ps->speed * (0.4f + 0.6f * Unit(seed + i * 7));
      // The more a piece goes up, the less it goes outwards, but at least a tenth remains: an `up`
      // of 0.6 leaves 0.4 sideways.
      Vector3 v = (out * (1.0f - std::min(up, 0.9f)) + Vector3{0, up, 0}) * speed;
      // Where it lands: the later root of y(t) = ground.
      const float g = std::max(ps->gravity, 0.01f);
      const float dy = origin.y - ground;
      // Rising at 1 m/s from 0.5 metres above ground with gravity 9.81 gives (1 + 3.29) / 9.81,
      // about 0.44 seconds. The inner limit keeps the root real when the piece starts below its
      // resting height.
      const float land = (v.y + std::sqrt(std::max(v.y * v.y + 2 * g * dy, 0.0f))) / g;
      // Time stops at the landing, which halts the flight and the spin together.
      const float tt = std::min(t, land);
      Vector3 p = origin + v * tt + Vector3{0, -0.5f * g * tt * tt, 0};
      if (t >= land) p.y = ground;
      const float spin = ps->spin * tt;
      DrawState state;
      Color c = ps->palette.empty() ? ps->startColor : ps->palette[i % ps->palette.size()];
      state.tint = c.WithAlpha(c.a * fade);
      // Between 0.7 and 1.3 times the base size, shrinking to 60% of that as the piece fades.
      const float s = scale * (0.7f + 0.6f * Unit(seed + i * 11)) * (0.6f + 0.4f * fade);
      const Matrix4x4 model = Matrix4x4::TRS(
          p, Quaternion::Euler(spin + k * 40.0f, spin * 0.7f + k * 17.0f, k * 29.0f), {s, s, s});
      // Solid pieces fade as they go: drawn blended, like the see-through ones.
      DrawMesh(*piece, model, state, false);
      DrawMesh(*piece, model, state, true);
    }
  }
}

// Turns each trail into a ribbon that faces the camera, rebuilt from its points every frame and
// drawn with the flat program.
void SceneRenderer::DrawTrails(const Camera& camera) {
  Engine* e = Engine::Current();
  double now = e ? e->time().time : 0;
  GlProgram& p = Use(flat_);
  glUniform4f(p.Uniform("uTint"), 1, 1, 1, 1);
  // The points are already in world space, so the model is the identity.
  SetModel(p, Matrix4x4());
  Vector3 eye = camera.transform().position();
  std::vector<TrailVertex> strip;
  for (TrailRenderer* trail : FindObjectsOfType<TrailRenderer>()) {
    const auto& points = trail->points();
    // A ribbon needs two points, and the age below is divided by the trail's time.
    if (points.size() < 2 || trail->time <= 0) continue;
    strip.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      Vector3 p = points[i].position;
      // The direction runs from the previous point to the next; at either end the point itself
      // stands in for the missing neighbour.
      Vector3 along = points[i + 1 < points.size() ? i + 1 : i].position - points[i > 0 ? i - 1 : i].position;
      // Square to both the path and the line to the eye, so the ribbon shows its full width.
      Vector3 side = Vector3::Cross(along, eye - p).Normalized();
      float age = Clamp01(static_cast<float>((now - points[i].time) / trail->time));
      // Width and alpha both run out with age: a trail 0.04 wide at a quarter of its time reaches
      // 0.015 to each side, with 75% of its alpha.
      float w = trail->width * 0.5f * (1.0f - age);
      Color c = trail->color;
      float a = c.a * (1.0f - age);
      // Two vertices a point, always in the same left and right order, which is what a triangle
      // strip needs: 10 points make 20 vertices.
      for (float s : {-1.0f, 1.0f}) {
        Vector3 q = p + side * (w * s);
        strip.push_back({{q.x, q.y, q.z}, {0, 1, 0}, {c.r, c.g, c.b, a}, {0, 0}, 0});
      }
    }
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * sizeof(TrailVertex)), strip.data(),
                 GL_STREAM_DRAW);
    // The trail's colour alpha rides in the vertex colour's last channel.
    glUniform1i(p.Uniform("uPattern"), 4);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.size()));
    ++drawCalls_;
  }
  glUniform1i(p.Uniform("uPattern"), 0);
}

}  // namespace engine
