#include "engine/render/scene_renderer.h"

#include <epoxy/gl.h>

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
#include "engine/render/room_meshes.h"

namespace engine {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  vUV = aUV;
  gl_Position = uViewProj * world;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec3 vWorld;
uniform vec4 uTint;
uniform int uPattern;     // 0 none, 1 slats, 2 floor planks, 3 soft disc (shadows), 4 vertex alpha
uniform vec2 uUVOffset;
uniform vec2 uUVScale;
uniform int uUnlit;
uniform vec3 uLightDir;   // towards the light
uniform vec3 uCameraPos;
out vec4 fragColor;
float Hash(float n) { return fract(sin(n) * 43758.5453); }
void main() {
  vec3 base = vColor.rgb * uTint.rgb;
  float alpha = uTint.a;
  if (uPattern == 1) {
    // Half a texture length per metre: one texture spans two metres, in 20 slats.
    float t = fract((vUV.y * 0.5 * uUVScale.y + uUVOffset.y) * 20.0);
    float slat = smoothstep(0.0, 0.06, t) * (1.0 - smoothstep(0.8, 0.86, t));
    float edge = smoothstep(0.42, 0.45, abs(fract(vUV.x * 2.0 * uUVScale.x + uUVOffset.x) - 0.5));
    base *= mix(0.55, 1.15, slat) * mix(1.0, 0.8, edge);
  } else if (uPattern == 2 && vNormal.y > 0.5) {
    float plank = floor(vWorld.z / 0.18);
    float along = floor((vWorld.x + Hash(plank) * 3.0) / 1.2);
    float tone = 0.85 + 0.25 * Hash(plank * 7.0 + along * 13.0);
    float seam = smoothstep(0.0, 0.015, fract(vWorld.z / 0.18)) * smoothstep(0.0, 0.006, fract((vWorld.x + Hash(plank) * 3.0) / 1.2));
    base *= tone * mix(0.6, 1.0, seam);
  } else if (uPattern == 3) {
    alpha *= 1.0 - smoothstep(0.35, 1.0, vUV.x);
  } else if (uPattern == 4) {
    alpha *= vColor.a;
  }
  if (uUnlit == 1) {
    fragColor = vec4(base, alpha);
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 l = normalize(uLightDir);
  float diffuse = max(dot(n, l), 0.0);
  float fill = max(dot(n, normalize(vec3(-0.4, 0.3, -0.6))), 0.0) * 0.18;
  vec3 v = normalize(uCameraPos - vWorld);
  float specular = pow(max(dot(n, normalize(l + v)), 0.0), 48.0) * vColor.a;
  vec3 lit = base * (0.42 + 0.7 * diffuse + fill) + vec3(specular * 0.6);
  fragColor = vec4(lit, alpha);
}
)";

struct TrailVertex {
  float position[3];
  float normal[3];
  float color[4];
  float uv[2];
};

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
}

// Normal matrix: the inverse transpose of the model's upper 3x3.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
  Matrix4x4 inv = model.Inverse();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[c * 3 + r] = inv.At(c, r);
}

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352d;
  h ^= h >> 15;
  h *= 0x846ca68b;
  return h ^ (h >> 16);
}

float Unit(uint32_t h) {
  return static_cast<float>(Mix(h) & 0xffff) / 65535.0f;
}

}  // namespace

void GpuMesh::Upload(const MeshData& data) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  SetAttributes();
  glBindVertexArray(0);
  indexCount = static_cast<int>(data.indices.size());
  boundsMin = data.boundsMin;
  boundsMax = data.boundsMax;
}

void GpuMesh::Draw() const {
  if (!indexCount) return;
  glBindVertexArray(vao);
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::Release() {
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ibo) glDeleteBuffers(1, &ibo);
  vao = vbo = ibo = 0;
}

SceneRenderer::~SceneRenderer() {
  for (auto& [name, mesh] : meshes_) {
    mesh->surface.Release();
    mesh->frame.Release();
  }
  room_.Release();
  table_.Release();
  disc_.Release();
  cube_.Release();
  if (trailVao_) glDeleteVertexArrays(1, &trailVao_);
  if (trailVbo_) glDeleteBuffers(1, &trailVbo_);
}

bool SceneRenderer::Init(std::string& error) {
  if (!program_.Build("scene", kVertex, kFragment)) {
    error = "the scene shader does not build";
    return false;
  }
  room_.Upload(RoomMeshes::Shell(9.0f));
  MeshBuilder disc;
  disc.Disc({0, 0, 0}, 1.0f, {0, 0, 0, 1});
  disc_.Upload(disc.Take());
  MeshBuilder cube;
  cube.Box({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, 0.3f);
  cube_.Upload(cube.Take());
  glGenVertexArrays(1, &trailVao_);
  glGenBuffers(1, &trailVbo_);
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
  SetAttributes();
  glBindVertexArray(0);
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
  if (!built.frame.vertices.empty()) {
    mesh->frame.Upload(built.frame);
    mesh->hasFrame = true;
  }
  mesh->style = built.style;
  return *meshes_.emplace(key, std::move(mesh)).first->second;
}

void SceneRenderer::SetModel(const Matrix4x4& model) {
  float normal[9];
  NormalMatrix(model, normal);
  glUniformMatrix4fv(program_.Uniform("uModel"), 1, GL_FALSE, model.m);
  glUniformMatrix3fv(program_.Uniform("uNormalMatrix"), 1, GL_FALSE, normal);
}

float SceneRenderer::SurfaceBelow(Vector3 p) const {
  float best = floorY_;
  for (const Surface& s : surfaces_) {
    Vector3 local = s.worldToLocal.MultiplyPoint(p);
    if (std::fabs(local.x) <= s.halfExtent.x && std::fabs(local.z) <= s.halfExtent.y && s.y <= p.y + 0.02f)
      best = std::max(best, s.y);
  }
  return best;
}

void SceneRenderer::Draw(Vector2 viewport) {
  drawCalls_ = 0;
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
  Camera* camera = Camera::main();
  Color bg = camera ? camera->backgroundColor : Color{0.1f, 0.11f, 0.13f, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  program_.Use();
  Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
  glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
  Vector3 light = Vector3{0.35f, 0.85f, -0.4f}.Normalized();
  glUniform3f(program_.Uniform("uLightDir"), light.x, light.y, light.z);
  Vector3 eye = camera->transform().position();
  glUniform3f(program_.Uniform("uCameraPos"), eye.x, eye.y, eye.z);
  glUniform2f(program_.Uniform("uUVScale"), 1, 1);
  glUniform2f(program_.Uniform("uUVOffset"), 0, 0);

  struct Item {
    MeshRenderer* renderer;
    CachedMesh* mesh;
    Matrix4x4 model;
  };
  std::vector<Item> items;
  std::vector<Surface> carriers;
  static MeshRecipes primitivesOnly;  // for an engine the game has given no recipes
  Engine* engine = Engine::Current();
  MeshRecipes* found = engine ? engine->FindModule<MeshRecipes>() : nullptr;
  MeshRecipes& recipes = found ? *found : primitivesOnly;
  ForEachObject([&](GameObject& o) {
    if (o.IsBeingDestroyed() || !o.activeInHierarchy()) return;
    for (MeshRenderer* r : o.GetComponents<MeshRenderer>()) {
      if (!r->isVisible() || r->mesh.empty()) continue;
      const MeshRecipe* recipe = recipes.Resolve(r->mesh);
      auto* box = recipe && recipe->style.fitsBoxCollider ? o.GetComponent<BoxCollider>() : nullptr;
      CachedMesh& mesh = MeshFor(recipes, r->mesh, box ? box->size() : Vector3{});
      Matrix4x4 model = o.transform().localToWorldMatrix();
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
        Quaternion yaw = Quaternion::LookRotation({along.x, 0, along.z}, Vector3::Up());
        Surface s;
        s.y = top.y;
        s.worldToLocal = Matrix4x4::TRS(top, yaw, Vector3::One()).Inverse();
        Vector3 scale = o.transform().lossyScale();
        s.halfExtent = {(m.boundsMax.x - m.boundsMin.x) * 0.5f * scale.x,
                        (m.boundsMax.y - m.boundsMin.y) * 0.5f * scale.y};
        carriers.push_back(s);
      }
    }
  });

  surfaces_ = carriers;
  if (drawRoom) DrawRoom(carriers);

  for (const Item& it : items) {
    const Material& mat = it.renderer->material();
    glUniform4f(program_.Uniform("uTint"), mat.color.r, mat.color.g, mat.color.b, 1.0f);
    glUniform1i(program_.Uniform("uUnlit"), it.mesh->style.unlit ? 1 : 0);
    const std::string& texture = mat.mainTexture.empty() ? it.mesh->style.texture : mat.mainTexture;
    glUniform1i(program_.Uniform("uPattern"), texture == kSlatsTexture ? 1 : 0);
    glUniform2f(program_.Uniform("uUVOffset"), mat.mainTextureOffset.x, mat.mainTextureOffset.y);
    glUniform2f(program_.Uniform("uUVScale"), mat.mainTextureScale.x, mat.mainTextureScale.y);
    SetModel(it.model);
    it.mesh->surface.Draw();
    ++drawCalls_;
    if (it.mesh->hasFrame) {
      glUniform1i(program_.Uniform("uPattern"), 0);
      glUniform4f(program_.Uniform("uTint"), 1, 1, 1, 1);
      it.mesh->frame.Draw();
      ++drawCalls_;
    }
  }
  glUniform2f(program_.Uniform("uUVOffset"), 0, 0);
  glUniform2f(program_.Uniform("uUVScale"), 1, 1);
  DrawParticles();

  // Blob shadows and trails blend over what is drawn, without writing depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -2);
  glUniform1i(program_.Uniform("uUnlit"), 1);
  glUniform1i(program_.Uniform("uPattern"), 3);
  for (const Item& it : items) {
    if (!it.mesh->style.castsShadow) continue;
    Vector3 p = it.model.MultiplyPoint({0, 0, 0});
    Vector3 lo = it.mesh->surface.boundsMin, hi = it.mesh->surface.boundsMax;
    Vector3 scale = it.renderer->transform().lossyScale();
    float radius = std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f * std::max(scale.x, scale.z);
    float halfHeight = (hi.y - lo.y) * 0.5f * scale.y;
    float ground = SurfaceBelow(p);
    float gap = p.y - halfHeight - ground;
    if (gap < -0.05f || gap > 1.0f || radius <= 0) continue;
    float fade = Clamp01(1.0f - std::max(gap, 0.0f) / 0.6f);
    glUniform4f(program_.Uniform("uTint"), 0, 0, 0, 0.45f * fade * fade);
    float r = std::max(radius * 1.15f, 0.02f) * (1.0f + 0.6f * std::max(gap, 0.0f));
    SetModel(Matrix4x4::TRS({p.x, ground + 0.001f, p.z}, Quaternion::Identity(), {r, 1, r}));
    disc_.Draw();
    ++drawCalls_;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glUniform1i(program_.Uniform("uPattern"), 0);
  DrawTrails(*camera);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void SceneRenderer::DrawRoom(const std::vector<Surface>& carriers) {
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
    footprint = {carriers[0].halfExtent.x * 2 + 0.55f, carriers[0].halfExtent.y * 2 + 0.4f};
    // The carrier's lowest part (a belt's rollers, 7.5 cm under its top) rests on the table.
    top.y -= 0.075f;
  }
  float tableHeight = 0.75f;
  if (fixedRoom) {
    top = fixedRoom->tableTop;
    yaw = Quaternion::Identity();
    footprint = fixedRoom->tableFootprint;
    tableHeight = fixedRoom->tableHeight;
  }
  floorY_ = top.y - tableHeight;
  const Vector3 roomAt = fixedRoom ? fixedRoom->floorCenter : Vector3{top.x, floorY_, top.z + 1.0f};
  if (fixedRoom) floorY_ = roomAt.y;
  if (!table_.indexCount || std::fabs(footprint.x - tableFootprint_.x) > 1e-3f ||
      std::fabs(footprint.y - tableFootprint_.y) > 1e-3f) {
    table_.Release();
    table_.Upload(RoomMeshes::Table(footprint, tableHeight));
    tableFootprint_ = footprint;
  }
  glUniform4f(program_.Uniform("uTint"), 1, 1, 1, 1);
  glUniform1i(program_.Uniform("uUnlit"), 0);
  glUniform1i(program_.Uniform("uPattern"), 2);
  SetModel(Matrix4x4::TRS(roomAt, yaw, Vector3::One()));
  room_.Draw();
  glUniform1i(program_.Uniform("uPattern"), 0);
  SetModel(Matrix4x4::TRS(top, yaw, Vector3::One()));
  table_.Draw();
  drawCalls_ += 2;
  Surface table;
  table.y = top.y;
  table.worldToLocal = Matrix4x4::TRS(top, yaw, Vector3::One()).Inverse();
  table.halfExtent = footprint * 0.5f;
  surfaces_.push_back(table);
}

void SceneRenderer::DrawParticles() {
  // The particle system keeps only timing; its burst is made up here, the same every time.
  glUniform1i(program_.Uniform("uUnlit"), 0);
  glUniform1i(program_.Uniform("uPattern"), 0);
  for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
    if (!ps->isPlaying()) continue;
    float t = ps->time();
    float life = ps->duration > 0 ? Clamp01(t / ps->duration) : 1.0f;
    Vector3 origin = ps->transform().position();
    Color c = ps->startColor;
    glUniform4f(program_.Uniform("uTint"), c.r, c.g, c.b, 1);
    uint32_t seed = ps->gameObject().handle().index1 * 977u;
    for (uint32_t i = 0; i < 18; ++i) {
      Vector3 dir{Unit(seed + i * 3) * 2 - 1, Unit(seed + i * 3 + 1) * 0.8f + 0.4f,
                  Unit(seed + i * 3 + 2) * 2 - 1};
      float speed = 0.6f + Unit(seed + i * 7) * 0.8f;
      float tt = std::fmod(t, std::max(ps->duration, 0.05f));
      Vector3 p = origin + dir.Normalized() * (speed * tt) + Vector3{0, -2.5f * tt * tt, 0};
      float size = 0.018f * (1.0f - 0.7f * life);
      SetModel(
          Matrix4x4::TRS(p, Quaternion::Euler(t * 300 + i * 40, t * 200 + i * 17, 0), {size, size, size}));
      cube_.Draw();
      ++drawCalls_;
    }
  }
}

void SceneRenderer::DrawTrails(const Camera& camera) {
  Engine* e = Engine::Current();
  double now = e ? e->time().time : 0;
  glUniform1i(program_.Uniform("uUnlit"), 1);
  glUniform4f(program_.Uniform("uTint"), 1, 1, 1, 1);
  SetModel(Matrix4x4());
  Vector3 eye = camera.transform().position();
  std::vector<TrailVertex> strip;
  for (TrailRenderer* trail : FindObjectsOfType<TrailRenderer>()) {
    const auto& points = trail->points();
    if (points.size() < 2 || trail->time <= 0) continue;
    strip.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      Vector3 p = points[i].position;
      Vector3 along = points[i + 1 < points.size() ? i + 1 : i].position - points[i > 0 ? i - 1 : i].position;
      Vector3 side = Vector3::Cross(along, eye - p).Normalized();
      float age = Clamp01(static_cast<float>((now - points[i].time) / trail->time));
      float w = trail->width * 0.5f * (1.0f - age);
      Color c = trail->color;
      float a = c.a * (1.0f - age);
      for (float s : {-1.0f, 1.0f}) {
        Vector3 q = p + side * (w * s);
        strip.push_back({{q.x, q.y, q.z}, {0, 1, 0}, {c.r, c.g, c.b, a}, {0, 0}});
      }
    }
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * sizeof(TrailVertex)), strip.data(),
                 GL_STREAM_DRAW);
    // The trail's colour alpha rides in the vertex colour's last channel.
    glUniform4f(program_.Uniform("uTint"), 1, 1, 1, 1);
    glUniform1i(program_.Uniform("uPattern"), 4);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.size()));
    ++drawCalls_;
  }
  glUniform1i(program_.Uniform("uPattern"), 0);
}

}  // namespace engine
