#include "game/scenes/game_meshes.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh_recipes.h"

namespace game::scenes {

namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshBuilder;
using engine::MeshRecipe;
using engine::MeshStyle;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

constexpr float kPi = 3.14159265358979f;

Color Rgb(float r, float g, float b) {
  return {r, g, b, 1};
}

const Color kGlassGreen = Rgb(0.16f, 0.55f, 0.28f);
const Color kLabelCream = Rgb(0.93f, 0.88f, 0.72f);
const Color kCanRed = Rgb(0.85f, 0.1f, 0.12f);
const Color kSilver = Rgb(0.78f, 0.8f, 0.84f);
const Color kOilAmber = Rgb(0.95f, 0.64f, 0.08f);
const Color kBlack = Rgb(0.08f, 0.08f, 0.09f);
const Color kPetBlue = Rgb(0.6f, 0.85f, 0.98f);
const Color kPetLabel = Rgb(0.1f, 0.45f, 0.9f);
const Color kPillOrange = Rgb(0.9f, 0.48f, 0.1f);
const Color kWhite = Rgb(0.96f, 0.96f, 0.96f);
const Color kRatGrey = Rgb(0.47f, 0.44f, 0.44f);
const Color kPink = Rgb(0.95f, 0.6f, 0.65f);

std::function<Color(float)> Bands(Color base, std::vector<std::pair<Vector2, Color>> bands) {
  return [base, bands](float y) {
    for (const auto& [range, color] : bands)
      if (y >= range.x && y <= range.y) return color;
    return base;
  };
}

void GlassBottle(MeshBuilder& b) {
  b.Lathe({{0, -0.12f},
           {0.032f, -0.12f},
           {0.035f, -0.114f},
           {0.035f, -0.065f},
           {0.035f, -0.064f},
           {0.035f, 0.005f},
           {0.035f, 0.006f},
           {0.035f, 0.02f},
           {0.029f, 0.047f},
           {0.014f, 0.078f},
           {0.012f, 0.104f},
           {0.0135f, 0.108f},
           {0.0135f, 0.12f},
           {0, 0.12f}},
          20, Bands(kGlassGreen, {{{-0.0645f, 0.0055f}, kLabelCream}}), 0.9f);
}

void SodaCan(MeshBuilder& b, float squash = 1.0f) {
  const float h = 0.06f * squash;
  b.Lathe({{0, -h},
           {0.027f, -h},
           {0.033f, -h + 0.008f},
           {0.033f, -h + 0.009f},
           {0.033f, h - 0.012f},
           {0.033f, h - 0.011f},
           {0.027f, h - 0.002f},
           {0.027f, h},
           {0, h}},
          20,
          Bands(kCanRed, {{{-1, -h + 0.0085f}, kSilver},
                          {{h - 0.0115f, 1}, kSilver},
                          {{-0.006f * squash, 0.006f * squash}, kWhite}}),
          0.8f);
}

void OilCan(MeshBuilder& b) {
  b.Box({0, -0.005f, 0}, {0.1f, 0.14f, 0.06f}, kOilAmber, 0.5f);
  b.Box({0, -0.015f, 0}, {0.07f, 0.06f, 0.062f}, kBlack, 0.3f);  // the label, on both broad sides
  b.Box({0.0f, 0.067f, 0}, {0.1f, 0.006f, 0.06f}, Rgb(0.8f, 0.5f, 0.05f), 0.5f);
  b.Cylinder({0.025f, 0.07f, 0}, {0.025f, 0.09f, 0}, 0.012f, kBlack, 0.4f);
  b.Box({-0.02f, 0.075f, 0}, {0.045f, 0.012f, 0.012f}, Rgb(0.75f, 0.45f, 0.05f), 0.4f);  // the handle
}

void PetBottle(MeshBuilder& b) {
  b.Lathe({{0, -0.125f},
           {0.028f, -0.125f},
           {0.033f, -0.115f},
           {0.031f, -0.095f},
           {0.033f, -0.075f},
           {0.033f, -0.031f},
           {0.033f, -0.03f},
           {0.033f, 0.03f},
           {0.033f, 0.031f},
           {0.033f, 0.045f},
           {0.024f, 0.075f},
           {0.013f, 0.095f},
           {0.013f, 0.1f},
           {0.015f, 0.1f},
           {0.015f, 0.125f},
           {0, 0.125f}},
          20, Bands(kPetBlue, {{{-0.0305f, 0.0305f}, kPetLabel}, {{0.099f, 1}, Rgb(0.05f, 0.3f, 0.8f)}}),
          0.85f);
}

void PillBottle(MeshBuilder& b) {
  b.Lathe({{0, -0.07f},
           {0.034f, -0.07f},
           {0.036f, -0.066f},
           {0.036f, -0.031f},
           {0.036f, -0.03f},
           {0.036f, 0.01f},
           {0.036f, 0.011f},
           {0.036f, 0.038f},
           {0.039f, 0.038f},
           {0.039f, 0.07f},
           {0, 0.07f}},
          20, Bands(kPillOrange, {{{-0.0305f, 0.0105f}, kWhite}, {{0.0375f, 1}, kWhite}}), 0.7f);
}

void PlasticCup(MeshBuilder& b) {
  b.Lathe(
      {{0, -0.06f},
       {0.03f, -0.06f},
       {0.031f, -0.055f},
       {0.038f, -0.005f},
       {0.0385f, -0.004f},
       {0.041f, 0.02f},
       {0.0412f, 0.021f},
       {0.045f, 0.056f},
       {0.047f, 0.06f},
       {0.0, 0.06f}},
      20,
      Bands(kWhite, {{{-0.0045f, 0.0205f}, Rgb(0.9f, 0.2f, 0.3f)}, {{0.059f, 1}, Rgb(0.75f, 0.78f, 0.82f)}}),
      0.6f);
}

void CrushedPlastic(MeshBuilder& b) {
  b.Ellipsoid({0, 0, 0}, {0.05f, 0.022f, 0.038f}, kPetBlue, 0.7f, 8, 12, 0.28f);
  b.Ellipsoid({0.035f, 0.004f, 0}, {0.014f, 0.012f, 0.014f}, Rgb(0.05f, 0.3f, 0.8f), 0.5f, 6, 8);
}

void Apple(MeshBuilder& b) {
  b.Ellipsoid({0, 0, 0}, {0.045f, 0.041f, 0.045f}, Rgb(0.82f, 0.1f, 0.1f), 0.6f);
  b.Cylinder({0, 0.035f, 0}, {0.004f, 0.058f, 0}, 0.003f, Rgb(0.35f, 0.2f, 0.08f), 0.1f, 6);
  b.Ellipsoid({0.012f, 0.05f, 0}, {0.012f, 0.003f, 0.006f}, Rgb(0.2f, 0.6f, 0.15f), 0.2f, 6, 8);
}

void Banana(MeshBuilder& b) {
  std::vector<Vector3> path;
  std::vector<float> radii;
  const int n = 12;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    float a = (-55 + 110 * t) * kPi / 180;
    path.push_back({0.11f * std::sin(a), 0.11f * std::cos(a) - 0.09f, 0});
    radii.push_back(0.005f + 0.018f * std::sin(kPi * t));
  }
  b.Tube(
      path, radii,
      [](float t) { return (t < 0.06f || t > 0.94f) ? Rgb(0.35f, 0.25f, 0.1f) : Rgb(0.98f, 0.85f, 0.15f); },
      0.3f, 10);
}

void Rat(MeshBuilder& b) {
  b.Ellipsoid({0, 0, -0.005f}, {0.04f, 0.034f, 0.075f}, kRatGrey, 0.15f);
  b.Ellipsoid({0, 0.008f, 0.08f}, {0.026f, 0.025f, 0.04f}, kRatGrey, 0.15f);
  b.Ellipsoid({0, 0.004f, 0.12f}, {0.008f, 0.008f, 0.008f}, kPink, 0.3f, 6, 8);
  for (float s : {-1.0f, 1.0f}) {
    b.Ellipsoid({s * 0.02f, 0.035f, 0.07f}, {0.014f, 0.015f, 0.004f}, kPink, 0.1f, 6, 10);
    b.Ellipsoid({s * 0.014f, 0.02f, 0.103f}, {0.005f, 0.005f, 0.005f}, kBlack, 0.9f, 5, 6);
    b.Ellipsoid({s * 0.025f, -0.03f, 0.045f}, {0.01f, 0.006f, 0.014f}, kPink, 0.1f, 5, 6);
    b.Ellipsoid({s * 0.027f, -0.03f, -0.045f}, {0.01f, 0.006f, 0.016f}, kPink, 0.1f, 5, 6);
  }
  std::vector<Vector3> tail;
  std::vector<float> radii;
  for (int i = 0; i <= 10; ++i) {
    float t = i / 10.0f;
    tail.push_back({0.035f * std::sin(t * 2.2f), -0.012f - 0.02f * t, -0.075f - 0.12f * t});
    radii.push_back(0.007f * (1 - t) + 0.002f);
  }
  b.Tube(
      tail, radii, [](float) { return kPink; }, 0.2f, 6);
}

void GlassShard(MeshBuilder& b) {
  // Small enough to stay inside the bottle at the shards' resting places.
  Vector3 p[4] = {{-0.012f, 0, -0.01f}, {0.014f, 0, 0}, {0, 0.05f, 0}, {0, 0, 0.014f}};
  b.Triangle(p[0], p[1], p[2], kGlassGreen, 0.9f);
  b.Triangle(p[0], p[1], p[3], kGlassGreen, 0.9f);
  b.Triangle(p[0], p[2], p[3], kGlassGreen, 0.9f);
  b.Triangle(p[1], p[2], p[3], kGlassGreen, 0.9f);
}

void SmashBurst(MeshBuilder& b) {
  // Spikes around a bright core, pointing every way.
  const Vector3 dirs[] = {{1, 0, 0}, {-1, 0, 0},  {0, 1, 0},  {0, -1, 0},  {0, 0, 1}, {0, 0, -1},
                          {1, 1, 0}, {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {0, 1, 1}, {0, 1, -1},
                          {1, 0, 1}, {-1, 0, -1}, {1, 1, 1},  {-1, 1, -1}};
  int i = 0;
  for (Vector3 d : dirs) {
    d = d.Normalized();
    Vector3 side =
        Vector3::Cross(d, std::fabs(d.y) > 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}).Normalized() * 0.012f;
    float len = (i++ % 2) ? 0.09f : 0.13f;
    Color c = (i % 3) ? Rgb(1, 0.85f, 0.2f) : Rgb(1, 0.5f, 0.1f);
    b.Triangle(d * 0.01f + side, d * 0.01f - side, d * len, c, 0);
    Vector3 side2 = Vector3::Cross(d, side).Normalized() * 0.012f;
    b.Triangle(d * 0.01f + side2, d * 0.01f - side2, d * len, c, 0);
  }
  b.Ellipsoid({0, 0, 0}, {0.03f, 0.03f, 0.03f}, Rgb(1, 1, 0.8f), 0, 6, 8);
}

void HitMarker(MeshBuilder& b) {
  const Color red = Rgb(1, 0.2f, 0.15f);
  b.Ring({0, 0, -0.001f}, 0.055f, 0.068f, Rgb(1, 1, 1), 40);
  b.Ring({0, 0, 0}, 0.058f, 0.065f, red, 40);
  for (int i = 0; i < 4; ++i) {
    float a = i * kPi / 2;
    Vector3 d{std::cos(a), std::sin(a), 0}, s{-std::sin(a) * 0.006f, std::cos(a) * 0.006f, 0};
    b.Triangle(d * 0.03f, d * 0.085f + s, d * 0.085f - s, red, 0);
  }
}

void BeltSurface(MeshBuilder& b, Vector3 size) {
  b.Box({0, 0, 0}, size, Rgb(0.17f, 0.18f, 0.2f), 0.15f);
}

// The rails with their yellow edges and the rollers, drawn beside the belt's surface.
void BeltFrame(MeshBuilder& b, Vector3 size) {
  // Local y runs along the belt, local -z is up (the surface lies tipped forward).
  const float w = size.x, l = size.y, t = size.z;
  const Color frame = Rgb(0.55f, 0.6f, 0.66f);
  for (float s : {-1.0f, 1.0f}) {
    b.Box({s * (w / 2 + 0.02f), 0, -0.004f}, {0.04f, l + 0.08f, t + 0.03f}, frame, 0.6f);
    b.Box({s * (w / 2 + 0.02f), 0, -t / 2 - 0.0115f}, {0.045f, l + 0.08f, 0.006f}, Rgb(0.95f, 0.75f, 0.1f),
          0.3f);
    b.Cylinder({-w / 2, s * l / 2, 0}, {w / 2, s * l / 2, 0}, t / 2 + 0.006f, Rgb(0.4f, 0.42f, 0.46f), 0.7f,
               20);
  }
  for (int i = 1; i < 6; ++i) {
    float y = -l / 2 + l * i / 6.0f;
    b.Cylinder({-w / 2, y, t / 2 + 0.012f}, {w / 2, y, t / 2 + 0.012f}, 0.012f, Rgb(0.4f, 0.42f, 0.46f), 0.7f,
               12);
  }
}

void Roller(MeshBuilder& b) {
  b.Cylinder({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.03f, Rgb(0.4f, 0.42f, 0.46f), 0.7f, 20);
}

// A recipe of one part that fits no collider.
MeshRecipe Parts(void (*build)(MeshBuilder&), MeshStyle style = {}) {
  return {.surface = [build](MeshBuilder& b, Vector3) { build(b); }, .style = std::move(style)};
}

// The same parts, moved into place first (the crushed halves of a can).
MeshRecipe Moved(Matrix4x4 placement, void (*build)(MeshBuilder&)) {
  return {.surface = [placement, build](MeshBuilder& b, Vector3) {
    b.SetTransform(placement);
    build(b);
  }};
}

}  // namespace

void RegisterGameMeshes(engine::MeshRecipes& meshes) {
  meshes.Register("GlassBottle", Parts(GlassBottle));
  meshes.Register("GlassShard", Parts(GlassShard));
  meshes.Register("SodaCan", Parts([](MeshBuilder& b) { SodaCan(b); }));
  meshes.Register("CrushedCanTop",
                  Moved(Matrix4x4::TRS({0, 0.015f, 0}, Quaternion::Euler(8, 0, 5), {1.1f, 1, 1.1f}),
                        [](MeshBuilder& b) { SodaCan(b, 0.3f); }));
  meshes.Register("CrushedCanBottom",
                  Moved(Matrix4x4::TRS({0, -0.03f, 0}, Quaternion::Euler(-6, 0, -4), {1.12f, 1, 1.08f}),
                        [](MeshBuilder& b) { SodaCan(b, 0.35f); }));
  meshes.Register("OilCan", Parts(OilCan));
  meshes.Register(
      "CrushedOilCan",
      Moved(Matrix4x4::TRS({0, -0.04f, 0}, Quaternion::Euler(0, 0, 12), {1.15f, 0.45f, 1.1f}), OilCan));
  meshes.Register("OilCanCap", Parts([](MeshBuilder& b) {
                    b.Cylinder({0, 0, 0}, {0, 0.02f, 0}, 0.013f, kBlack, 0.4f);
                  }));
  meshes.Register("PETBottle", Parts(PetBottle));
  meshes.Register("PillBottle", Parts(PillBottle));
  meshes.Register("PlasticCup", Parts(PlasticCup));
  meshes.Register("CrushedPlastic", Parts(CrushedPlastic));
  meshes.Register("Apple", Parts(Apple));
  meshes.Register("Banana", Parts(Banana));
  meshes.Register("Rat", Parts(Rat));
  meshes.Register("SmashBurst", Parts(SmashBurst, {.unlit = true, .castsShadow = false}));
  meshes.Register("HitMarker", Parts(HitMarker, {.billboard = true, .unlit = true, .castsShadow = false}));
  const auto beltSize = [](Vector3 box) { return box.x > 0 ? box : Vector3{0.5f, 2.0f, 0.05f}; };
  meshes.Register("Belt",
                  {.surface = [beltSize](MeshBuilder& b, Vector3 box) { BeltSurface(b, beltSize(box)); },
                   .frame = [beltSize](MeshBuilder& b, Vector3 box) { BeltFrame(b, beltSize(box)); },
                   .style = {.castsShadow = false,
                             .fitsBoxCollider = true,
                             .carriesProps = true,
                             .texture = std::string(engine::kSlatsTexture)}});
  meshes.Register("Roller", Parts(Roller));

  // What an unknown name is most likely to be, by a word in it.
  const std::pair<const char*, const char*> words[] = {
      {"shard", "GlassShard"}, {"glass", "GlassBottle"}, {"pet", "PETBottle"},
      {"pill", "PillBottle"},  {"bottle", "PETBottle"},  {"oil", "OilCan"},
      {"can", "SodaCan"},      {"cup", "PlasticCup"},    {"plastic", "CrushedPlastic"},
      {"apple", "Apple"},      {"banana", "Banana"},     {"fruit", "Apple"},
      {"rat", "Rat"},          {"ball", "Sphere"},       {"sphere", "Sphere"},
      {"marker", "HitMarker"}, {"cue", "HitMarker"},     {"burst", "SmashBurst"},
      {"smash", "SmashBurst"}, {"belt", "Belt"},         {"roller", "Roller"},
      {"box", "Box"},          {"cube", "Cube"}};
  for (const auto& [word, mesh] : words) meshes.AddFallbackWord(word, mesh);
}

}  // namespace game::scenes
