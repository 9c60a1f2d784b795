#include "game/scenes/placement_looks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/graphics/mesh_recipes.h"
#include "engine/graphics/sprite_painter.h"
#include "engine/graphics/sprite_recipes.h"

namespace game::scenes {

namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshBuilder;
using engine::MeshRecipe;
using engine::MeshStyle;
using engine::Quaternion;
using engine::SpritePainter;
using engine::Vector3;

using engine::kPi;
constexpr Color kWhite = Color::White();
constexpr Color kMarkerCyan = {0.35f, 0.9f, 1.0f, 1};

// Placement guides are drawn in their own colours, without light or shadow.
const MeshStyle kGuide = {.unlit = true, .castsShadow = false};

// The found surface, as AR apps show it: a grid of small pale dots over its size (x by z).
void SurfaceDots(MeshBuilder& b, Vector3 size) {
  const float spacing = 0.15f;
  const int nx = std::max(1, static_cast<int>(size.x / spacing));
  const int nz = std::max(1, static_cast<int>(size.z / spacing));
  const Color dot = {0.92f, 0.97f, 1.0f, 1};
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k)
      b.Disc({-size.x / 2 + (i + 0.5f) * size.x / nx, 0, -size.z / 2 + (k + 0.5f) * size.z / nz}, 0.011f, dot,
             6);
}

// A thin bar on the ground from a to c (both at y = 0), `width` wide and `height` high.
void GroundBar(MeshBuilder& b, Vector3 a, Vector3 c, float width, float height, Color color) {
  const Vector3 mid = (a + c) * 0.5f;
  const Vector3 d = c - a;
  const float yaw = std::atan2(d.x, d.z) * 180.0f / kPi;
  b.SetTransform(Matrix4x4::TRS({mid.x, height / 2, mid.z}, Quaternion::Euler(0, yaw, 0), Vector3::One()));
  b.Box({0, 0, 0}, {width, height, d.Magnitude()}, color, 0.1f);
  b.ResetTransform();
}

// Where the belt will stand: a ring on the surface with an arrow the way the belt will run.
void PlacementMarker(MeshBuilder& b) {
  b.SetTransform(Matrix4x4::TRS({0, 0.004f, 0}, Quaternion::Euler(90, 0, 0), Vector3::One()));
  b.Ring({0, 0, 0}, 0.2f, 0.24f, kMarkerCyan, 48);
  b.ResetTransform();
  GroundBar(b, {0, 0, -0.12f}, {0, 0, 0.14f}, 0.035f, 0.006f, kMarkerCyan);
  GroundBar(b, {-0.09f, 0, 0.06f}, {0.0f, 0, 0.16f}, 0.035f, 0.006f, kMarkerCyan);
  GroundBar(b, {0.09f, 0, 0.06f}, {0.0f, 0, 0.16f}, 0.035f, 0.006f, kMarkerCyan);
}

// The outline of the belt about to be placed (0.5 m by 2 m along z), with chevrons the way it runs.
void BeltPreview(MeshBuilder& b) {
  const float hx = 0.25f, hz = 1.0f, w = 0.025f, h = 0.02f;
  GroundBar(b, {-hx, 0, -hz}, {-hx, 0, hz}, w, h, kMarkerCyan);
  GroundBar(b, {hx, 0, -hz}, {hx, 0, hz}, w, h, kMarkerCyan);
  GroundBar(b, {-hx, 0, -hz}, {hx, 0, -hz}, w, h, kMarkerCyan);
  GroundBar(b, {-hx, 0, hz}, {hx, 0, hz}, w, h, kMarkerCyan);
  for (float sx : {-hx, hx})
    for (float sz : {-hz, hz}) b.Box({sx, 0.06f, sz}, {0.03f, 0.12f, 0.03f}, kMarkerCyan, 0.1f);
  for (float z : {-0.6f, -0.1f, 0.4f}) {
    GroundBar(b, {-0.12f, 0, z}, {0, 0, z + 0.12f}, 0.02f, 0.008f, kMarkerCyan);
    GroundBar(b, {0.12f, 0, z}, {0, 0, z + 0.12f}, 0.02f, 0.008f, kMarkerCyan);
  }
}

// What the game stands in when the camera image is off: a round stage under the belt inside a
// soft dome.
void Backdrop(MeshBuilder& b) {
  b.Cylinder({0, -0.12f, 0}, {0, -0.002f, 0}, 1.8f, {0.36f, 0.4f, 0.48f, 1}, 0.1f, 48);
  b.Disc({0, -0.001f, 0}, 1.7f, {0.44f, 0.49f, 0.58f, 1}, 48);
  b.Disc({0, -0.2f, 0}, 14.0f, {0.2f, 0.24f, 0.32f, 1}, 48);
  b.Ellipsoid({0, 0, 0}, {14, 9, 14}, {0.3f, 0.38f, 0.52f, 1}, 0.0f, 16, 32);
}

MeshRecipe Guide(void (*build)(MeshBuilder&)) {
  return {.surface = [build](MeshBuilder& b, Vector3) { build(b); }, .style = kGuide};
}

// An arrow head at (x, y) pointing along (dx, dy) (a unit vector), arms `len` long.
void ArrowHead(SpritePainter& p, float x, float y, float dx, float dy, float len, float r, Color c) {
  const float s = 0.7071f;
  p.Fill(engine::SegmentShape(x, y, x - len * (dx * s - dy * s), y - len * (dy * s + dx * s), r), c);
  p.Fill(engine::SegmentShape(x, y, x - len * (dx * s + dy * s), y - len * (dy * s - dx * s), r), c);
}

// A fingertip: the point a touch presses.
void Fingertip(SpritePainter& p, float x, float y) {
  p.Fill(engine::CircleShape(x, y, 0.085f), {1, 1, 1, 0.35f});
  p.Fill(engine::CircleShape(x, y, 0.055f), kWhite);
}

// A phone held up, with the waves of its camera sweeping the room.
void ScanPhone(SpritePainter& p) {
  p.Fill(engine::RoundBoxShape(0.5f, 0.6f, 0.15f, 0.25f, 0.04f), kWhite);
  p.Fill(engine::RoundBoxShape(0.5f, 0.6f, 0.12f, 0.2f, 0.02f), {0.2f, 0.45f, 0.7f, 1});
  p.Fill(engine::CircleShape(0.5f, 0.83f, 0.018f), {0.2f, 0.45f, 0.7f, 1});
  for (int i = 0; i < 3; ++i) {
    const float r = 0.16f + i * 0.08f;
    p.Fill(engine::ArcShape(0.5f, 0.33f, r, 0.014f, 5.55f, 6.28f), {1, 1, 1, 0.9f - i * 0.25f});
    p.Fill(engine::ArcShape(0.5f, 0.33f, r, 0.014f, 0.0f, 0.73f), {1, 1, 1, 0.9f - i * 0.25f});
  }
}

void DoubleArrow(SpritePainter& p, float ax, float ay, float bx, float by) {
  const float len = std::hypot(bx - ax, by - ay);
  const float dx = (bx - ax) / len, dy = (by - ay) / len;
  p.Fill(engine::SegmentShape(ax, ay, bx, by, 0.02f), kWhite);
  ArrowHead(p, bx, by, dx, dy, 0.09f, 0.02f, kWhite);
  ArrowHead(p, ax, ay, -dx, -dy, 0.09f, 0.02f, kWhite);
}

void HintTwist(SpritePainter& p) {
  p.Fill(engine::ArcShape(0.5f, 0.5f, 0.33f, 0.02f, 0.3f, 2.6f), kWhite);
  p.Fill(engine::ArcShape(0.5f, 0.5f, 0.33f, 0.02f, 3.45f, 5.75f), kWhite);
  for (float end : {2.6f, 5.75f})
    ArrowHead(p, 0.5f + 0.33f * std::sin(end), 0.5f - 0.33f * std::cos(end), -std::cos(end), -std::sin(end),
              0.09f, 0.02f, kWhite);
  for (float at : {1.2f, 4.34f}) Fingertip(p, 0.5f + 0.33f * std::sin(at), 0.5f - 0.33f * std::cos(at));
}

// The tutorial's step buttons: the current step, a step ahead, a step done.
enum class StepRole { Current, Ahead, Done };

void StepBadge(SpritePainter& p, StepRole role) {
  switch (role) {
    case StepRole::Current:
      p.Fill(engine::CircleShape(0.5f, 0.5f, 0.46f), {1, 0.6f, 0.15f, 1});
      p.Fill(engine::RingShape(0.5f, 0.5f, 0.42f, 0.03f), kWhite);
      p.Fill(engine::CircleShape(0.5f, 0.5f, 0.14f), kWhite);
      break;
    case StepRole::Done:
      p.Fill(engine::CircleShape(0.5f, 0.5f, 0.46f), {0.18f, 0.62f, 0.32f, 1});
      p.Fill(engine::SegmentShape(0.32f, 0.52f, 0.45f, 0.65f, 0.05f), kWhite);
      p.Fill(engine::SegmentShape(0.45f, 0.65f, 0.7f, 0.36f, 0.05f), kWhite);
      break;
    case StepRole::Ahead:
      p.Fill(engine::CircleShape(0.5f, 0.5f, 0.46f), {0.1f, 0.12f, 0.16f, 0.75f});
      p.Fill(engine::RingShape(0.5f, 0.5f, 0.42f, 0.025f), {1, 1, 1, 0.6f});
      break;
  }
}

}  // namespace

void RegisterPlacementMeshes(engine::MeshRecipes& meshes) {
  meshes.Register("SurfaceDots", {.surface =
                                      [](MeshBuilder& b, Vector3 box) {
                                        SurfaceDots(b, box.x > 0 ? box : Vector3{1, 0, 1});
                                      },
                                  .style = {.unlit = true, .castsShadow = false, .fitsBoxCollider = true}});
  meshes.Register("PlacementMarker", Guide(PlacementMarker));
  meshes.Register("BeltPreview", Guide(BeltPreview));
  meshes.Register("Backdrop", Guide(Backdrop));
}

void RegisterPlacementSprites(engine::SpriteRecipes& sprites) {
  sprites.Register("ScanPhone", ScanPhone);
  sprites.Register("HintDrag", [](SpritePainter& p) {
    DoubleArrow(p, 0.14f, 0.5f, 0.86f, 0.5f);
    Fingertip(p, 0.5f, 0.5f);
  });
  sprites.Register("HintMoveUpDown", [](SpritePainter& p) {
    DoubleArrow(p, 0.5f, 0.14f, 0.5f, 0.86f);
    Fingertip(p, 0.5f, 0.5f);
  });
  sprites.Register("HintPinch", [](SpritePainter& p) {
    DoubleArrow(p, 0.14f, 0.86f, 0.4f, 0.6f);
    DoubleArrow(p, 0.6f, 0.4f, 0.86f, 0.14f);
    Fingertip(p, 0.4f, 0.6f);
    Fingertip(p, 0.6f, 0.4f);
  });
  sprites.Register("HintTwist", HintTwist);
  for (const char* step : {"place", "middle", "rotate"}) {
    const std::string prefix = std::string("step_") + step;
    sprites.Register(prefix + "_current", [](SpritePainter& p) { StepBadge(p, StepRole::Current); });
    sprites.Register(prefix + "_ahead", [](SpritePainter& p) { StepBadge(p, StepRole::Ahead); });
    sprites.Register(prefix + "_done", [](SpritePainter& p) { StepBadge(p, StepRole::Done); });
  }
}

}  // namespace game::scenes
