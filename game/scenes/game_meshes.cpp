#include "game/scenes/game_meshes.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh_recipes.h"
#include "game/scenes/room_meshes.h"

namespace game::scenes {

namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshBuilder;
using engine::MeshRecipe;
using engine::MeshStyle;
using engine::Quaternion;
using engine::Surface;
using engine::Vector2;
using engine::Vector3;

using engine::kPi;

using engine::Rgb;

const Color kBottleGreen = Rgb(0.2f, 0.62f, 0.3f);
const Color kLabelCream = Rgb(0.95f, 0.9f, 0.74f);
const Color kLabelRed = Rgb(0.72f, 0.1f, 0.12f);
const Color kCanRed = Rgb(0.86f, 0.08f, 0.1f);
const Color kAluminium = Rgb(0.8f, 0.82f, 0.85f);
const Color kGold = Rgb(0.86f, 0.68f, 0.28f);
const Color kOilTin = Rgb(0.95f, 0.72f, 0.12f);
const Color kOilLabel = Rgb(0.07f, 0.08f, 0.12f);
const Color kBlack = Rgb(0.06f, 0.06f, 0.07f);
const Color kPetClear = Rgb(0.75f, 0.9f, 1.0f);
const Color kPetLabel = Rgb(0.1f, 0.42f, 0.88f);
const Color kPetCap = Rgb(0.05f, 0.32f, 0.85f);
const Color kPillRed = Rgb(0.9f, 0.12f, 0.16f);
const Color kSteel = Rgb(0.62f, 0.65f, 0.69f);
const Color kWhite = Rgb(0.96f, 0.96f, 0.96f);
const Color kRatGrey = Rgb(0.5f, 0.47f, 0.46f);
const Color kPink = Rgb(0.95f, 0.62f, 0.66f);

// Lathe profiles are (radius, y) from the bottom up.
using Profile = std::vector<Vector2>;

std::function<Color(float)> Plain(Color c) {
  return [c](float) { return c; };
}

// A green glass bottle: long neck, crown cap, a cream label with a red band.
void GlassBottle(MeshBuilder& b) {
  b.SetSurface(Surface::Glass);
  b.Lathe({{0, -0.12f},
           {0.031f, -0.12f},
           {0.035f, -0.113f},
           {0.035f, 0.02f},
           {0.029f, 0.047f},
           {0.015f, 0.077f},
           {0.0125f, 0.103f},
           {0.0135f, 0.106f},
           {0, 0.106f}},
          22, Plain(kBottleGreen), 0.95f);
  // A cream paper label with dark print, a red band over it and a gold foil round the neck.
  b.SetSurface(Surface::PrintedLabel);
  b.Band(-0.075f, -0.005f, 0.0357f, 0.0357f, kLabelCream, 0.3f);
  b.SetSurface(Surface::Paint);
  b.Band(-0.005f, 0.006f, 0.0357f, 0.0357f, kLabelRed, 0.4f);
  b.SetSurface(Surface::BrushedMetal);
  b.Band(0.09f, 0.104f, 0.0128f, 0.0128f, kGold, 0.8f);
  b.SetSurface(Surface::BrushedMetal);
  b.Lathe({{0.0142f, 0.104f}, {0.0142f, 0.114f}, {0.0125f, 0.12f}, {0, 0.12f}}, 16, Plain(kGold), 0.8f);
}

// A red soda can: a printed body, brushed aluminium shoulders, lid and ring pull. `squash` presses
// it flat for the crushed halves.
void SodaCan(MeshBuilder& b, float squash = 1.0f) {
  const float h = 0.06f * squash;
  b.SetSurface(Surface::BrushedMetal);
  b.Lathe({{0, -h}, {0.026f, -h}, {0.033f, -h + 0.009f * squash}, {0.033f, -h + 0.012f * squash}}, 24,
          Plain(kAluminium), 0.85f);
  b.Lathe({{0.033f, h - 0.013f * squash},
           {0.033f, h - 0.011f * squash},
           {0.027f, h - 0.002f},
           {0.028f, h},
           {0.025f, h},
           {0.025f, h - 0.003f},
           {0, h - 0.003f}},
          24, Plain(kAluminium), 0.85f);
  // The ring pull on the lid.
  b.Ellipsoid({0.009f, h - 0.0015f, 0}, {0.008f, 0.0012f, 0.005f}, kAluminium, 0.9f, 4, 10);
  b.SetSurface(Surface::PrintedLabel);
  b.Band(-h + 0.012f * squash, h - 0.013f * squash, 0.033f, 0.033f, kCanRed, 0.6f);
}

// A motor-oil tin of bare steel, so that it reads as metal at a glance: a can with rounded
// corners and bright rolled seams, a black label with a yellow oil drop on both broad sides, a
// brass screw cap on a steel spout and a steel carrying handle.
void OilCan(MeshBuilder& b) {
  const float w = 0.05f, d = 0.03f, r = 0.008f;
  std::vector<Vector2> outline;
  for (int corner = 0; corner < 4; ++corner) {
    const float cx = (corner == 0 || corner == 3) ? w - r : -w + r;
    const float cz = corner < 2 ? d - r : -d + r;
    for (int i = 0; i <= 4; ++i) {
      float a = (corner * 90.0f + i * 22.5f) * kPi / 180.0f;
      outline.push_back({cx + r * std::cos(a), cz + r * std::sin(a)});
    }
  }
  b.SetSurface(Surface::BrushedMetal);
  b.Extrude(outline, -0.075f, 0.058f, kSteel, 0.9f);
  // Rolled seams at the top and bottom, and one up each narrow side.
  b.Box({0, 0.058f, 0}, {2 * w + 0.003f, 0.005f, 2 * d + 0.003f}, kAluminium, 0.95f);
  b.Box({0, -0.073f, 0}, {2 * w + 0.003f, 0.005f, 2 * d + 0.003f}, kAluminium, 0.95f);
  for (float side : {1.0f, -1.0f})
    b.Box({side * (w + 0.0008f), -0.008f, 0}, {0.002f, 0.128f, 0.006f}, kAluminium, 0.95f);
  for (float side : {1.0f, -1.0f}) {
    const float z = side * (d + 0.0006f);
    b.SetSurface(Surface::Paint);
    b.Panel({0, -0.012f, z}, {side * (w - 0.012f), 0, 0}, {0, 0.036f, 0}, kOilLabel, 0.5f);
    // Lines of small print beside the drop.
    for (int line = 0; line < 4; ++line)
      b.Box({side * 0.012f, -0.03f + line * 0.01f, side * (d + 0.0012f)},
            {0.026f - (line % 2) * 0.008f, 0.003f, 0.0006f}, Rgb(0.85f, 0.85f, 0.8f), 0.2f);
    // The oil drop: a round foot under a point.
    const float zz = side * (d + 0.0012f);
    b.SetTransform(
        Matrix4x4::TRS({-0.016f, -0.016f, zz}, Quaternion::Euler(0, side > 0 ? 180.0f : 0.0f, 0), {1, 1, 1}));
    b.Ring({0, 0, 0}, 0.0f, 0.01f, kOilTin, 20);
    b.Triangle({-0.0087f, 0.005f, 0}, {0.0087f, 0.005f, 0}, {0, 0.024f, 0}, kOilTin, 0.4f);
    b.ResetTransform();
  }
  // The spout with its ridged brass screw cap, on one shoulder.
  b.SetSurface(Surface::BrushedMetal);
  b.Cylinder({0.028f, 0.058f, 0}, {0.028f, 0.066f, 0}, 0.011f, kAluminium, 0.9f, 16);
  Profile cap;
  for (int i = 0; i <= 8; ++i) cap.push_back({i % 2 ? 0.0128f : 0.0118f, 0.066f + i * 0.0025f});
  cap.push_back({0, 0.086f});
  b.Lathe(cap, 18, Plain(kGold), 0.9f);
  // The carrying handle, a steel arch over the other shoulder.
  std::vector<Vector3> path;
  std::vector<float> radii;
  for (int i = 0; i <= 10; ++i) {
    float t = i / 10.0f;
    path.push_back({-0.04f + 0.048f * t, 0.058f + 0.027f * std::sin(kPi * t), 0});
    radii.push_back(0.0045f);
  }
  b.Tube(path, radii, Plain(kAluminium), 0.9f, 8);
}

// A clear PET bottle: ribbed, a blue wrap-around label and a blue cap.
void PetBottle(MeshBuilder& b) {
  b.SetSurface(Surface::ClearPlastic);
  Profile body = {{0, -0.125f}, {0.027f, -0.125f}, {0.033f, -0.116f}};
  for (int i = 0; i < 4; ++i) {
    float y = -0.11f + i * 0.02f;
    body.push_back({0.033f, y});
    body.push_back({0.03f, y + 0.007f});
    body.push_back({0.033f, y + 0.014f});
  }
  for (Vector2 p : Profile{{0.033f, 0.045f}, {0.025f, 0.072f}, {0.014f, 0.093f}, {0.0135f, 0.1f}, {0, 0.1f}})
    body.push_back(p);
  b.Lathe(body, 22, Plain(kPetClear), 0.9f);
  b.SetSurface(Surface::PrintedLabel);
  b.Band(-0.028f, 0.03f, 0.0334f, 0.0334f, kPetLabel, 0.5f);
  b.SetSurface(Surface::Plastic);
  Profile cap;
  for (int i = 0; i <= 8; ++i) cap.push_back({i % 2 ? 0.0158f : 0.0148f, 0.1f + i * 0.0031f});
  cap.push_back({0, 0.125f});
  b.Lathe(cap, 18, Plain(kPetCap), 0.5f);
}

// A pill bottle in the clear, blue-tinted plastic of the PET bottle, so that it reads as plastic
// (an amber one passes for a brown glass jar): bright pills inside, a white paper label with a red
// stripe and a red ridged child-proof cap.
void PillBottle(MeshBuilder& b) {
  b.SetSurface(Surface::Paint);
  for (int i = 0; i < 7; ++i) {
    float a = i * 2.4f;
    float rr = i == 0 ? 0 : 0.018f;
    b.Ellipsoid({rr * std::cos(a), -0.062f + (i % 3) * 0.011f, rr * std::sin(a)}, {0.009f, 0.005f, 0.009f},
                i % 2 ? kWhite : kPillRed, 0.5f, 5, 8);
  }
  b.SetSurface(Surface::ClearPlastic);
  b.Lathe({{0, -0.07f}, {0.033f, -0.07f}, {0.036f, -0.066f}, {0.036f, 0.036f}, {0.033f, 0.04f}, {0, 0.04f}},
          22, Plain(kPetClear), 0.9f);
  b.SetSurface(Surface::PrintedLabel);
  b.Band(-0.045f, 0.02f, 0.0364f, 0.0364f, Rgb(0.97f, 0.97f, 0.95f), 0.3f);
  b.SetSurface(Surface::Paint);
  b.Band(0.006f, 0.014f, 0.0366f, 0.0366f, kPillRed, 0.4f);
  b.SetSurface(Surface::Plastic);
  Profile cap = {{0, 0.036f}, {0.0385f, 0.036f}};
  for (int i = 0; i <= 10; ++i) cap.push_back({i % 2 ? 0.0395f : 0.0385f, 0.038f + i * 0.0029f});
  cap.push_back({0.036f, 0.07f});
  cap.push_back({0, 0.07f});
  b.Lathe(cap, 24, Plain(kPillRed), 0.55f);
}

// A clear plastic drinking cup with a domed lid and a striped straw.
void PlasticCup(MeshBuilder& b) {
  b.SetSurface(Surface::Paint);
  // The drink inside, a little below the rim.
  b.Lathe({{0, -0.058f}, {0.026f, -0.058f}, {0.037f, 0.03f}, {0, 0.03f}}, 18, Plain(Rgb(0.55f, 0.2f, 0.1f)),
          0.6f);
  b.SetSurface(Surface::ClearPlastic);
  Profile cup = {{0, -0.06f}, {0.028f, -0.06f}};
  for (int i = 0; i <= 5; ++i)
    cup.push_back({0.0285f + i * 0.0022f + (i % 2) * 0.0008f, -0.058f + i * 0.019f});
  cup.push_back({0.0415f, 0.04f});
  b.Lathe(cup, 24, Plain(Rgb(0.88f, 0.94f, 1.0f)), 0.9f);
  // The lid: a rim and a low dome.
  b.Lathe(
      {{0.0405f, 0.038f}, {0.043f, 0.041f}, {0.041f, 0.046f}, {0.03f, 0.054f}, {0.012f, 0.058f}, {0, 0.058f}},
      24, Plain(Rgb(0.92f, 0.96f, 1.0f)), 0.9f);
  // The straw, red and white, through the lid.
  b.SetSurface(Surface::Plastic);
  for (int i = 0; i < 6; ++i) {
    float y0 = -0.03f + i * 0.02f;
    b.Cylinder({0.008f, y0, 0}, {0.008f + 0.003f * 0.02f / 0.12f, y0 + 0.02f, 0}, 0.004f,
               i % 2 ? kWhite : Rgb(0.9f, 0.15f, 0.2f), 0.5f, 10);
  }
}

void CrushedPlastic(MeshBuilder& b) {
  b.SetSurface(Surface::ClearPlastic);
  b.Ellipsoid({0, 0, 0}, {0.05f, 0.022f, 0.038f}, kPetClear, 0.8f, 8, 12, 0.28f);
  b.SetSurface(Surface::Plastic);
  b.Ellipsoid({0.035f, 0.004f, 0}, {0.014f, 0.012f, 0.014f}, kPetCap, 0.5f, 6, 8);
}

void Apple(MeshBuilder& b) {
  b.SetSurface(Surface::Skin);
  // Red, flushing to yellow-green round the stem.
  Profile body;
  for (int i = 0; i <= 12; ++i) {
    float a = kPi * i / 12.0f;
    float r = 0.045f * std::sin(a) * (1.0f + 0.08f * std::sin(a * 2.0f));
    float y = -0.041f * std::cos(a) - (i == 12 ? 0.006f : 0.0f);
    body.push_back({r, y});
  }
  body.back() = {0, 0.034f};  // the dimple at the stem
  b.Lathe(
      body, 22,
      [](float y) {
        float t = engine::Clamp01((y + 0.01f) / 0.05f);
        return Color::Lerp(Rgb(0.78f, 0.08f, 0.1f), Rgb(0.62f, 0.55f, 0.16f), t * t);
      },
      0.7f);
  b.SetSurface(Surface::Wood);
  b.Cylinder({0, 0.03f, 0}, {0.004f, 0.058f, 0}, 0.0028f, Rgb(0.35f, 0.2f, 0.08f), 0.1f, 6);
  b.SetSurface(Surface::Paint);
  b.Ellipsoid({0.012f, 0.05f, 0}, {0.013f, 0.003f, 0.006f}, Rgb(0.22f, 0.58f, 0.16f), 0.3f, 6, 8);
}

void Banana(MeshBuilder& b) {
  b.SetSurface(Surface::Skin);
  std::vector<Vector3> path;
  std::vector<float> radii;
  const int n = 14;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    float a = (-55 + 110 * t) * kPi / 180;
    path.push_back({0.11f * std::sin(a), 0.11f * std::cos(a) - 0.09f, 0});
    radii.push_back(0.005f + 0.018f * std::sin(kPi * t));
  }
  b.Tube(
      path, radii,
      [](float t) {
        if (t < 0.05f || t > 0.95f) return Rgb(0.3f, 0.22f, 0.08f);
        return Color::Lerp(Rgb(0.6f, 0.72f, 0.2f), Rgb(0.98f, 0.84f, 0.18f), engine::Clamp01(t * 4.0f));
      },
      0.35f, 8);
}

void Rat(MeshBuilder& b) {
  b.SetSurface(Surface::Fur);
  b.Ellipsoid({0, 0, -0.005f}, {0.04f, 0.034f, 0.075f}, kRatGrey, 0.1f);
  b.Ellipsoid({0, 0.008f, 0.08f}, {0.026f, 0.025f, 0.04f}, kRatGrey, 0.1f);
  b.SetSurface(Surface::Skin);
  b.Ellipsoid({0, 0.004f, 0.12f}, {0.008f, 0.008f, 0.008f}, kPink, 0.3f, 6, 8);
  for (float s : {-1.0f, 1.0f}) {
    b.Ellipsoid({s * 0.02f, 0.035f, 0.07f}, {0.014f, 0.015f, 0.004f}, kPink, 0.1f, 6, 10);
    b.Ellipsoid({s * 0.025f, -0.03f, 0.045f}, {0.01f, 0.006f, 0.014f}, kPink, 0.1f, 5, 6);
    b.Ellipsoid({s * 0.027f, -0.03f, -0.045f}, {0.01f, 0.006f, 0.016f}, kPink, 0.1f, 5, 6);
    b.SetSurface(Surface::Ceramic);
    b.Ellipsoid({s * 0.014f, 0.02f, 0.103f}, {0.005f, 0.005f, 0.005f}, kBlack, 0.9f, 5, 6);
    b.SetSurface(Surface::Skin);
  }
  std::vector<Vector3> tail;
  std::vector<float> radii;
  for (int i = 0; i <= 10; ++i) {
    float t = i / 10.0f;
    tail.push_back({0.035f * std::sin(t * 2.2f), -0.012f - 0.02f * t, -0.075f - 0.12f * t});
    radii.push_back(0.007f * (1 - t) + 0.002f);
  }
  b.Tube(tail, radii, Plain(kPink), 0.2f, 6);
}

void GlassShard(MeshBuilder& b) {
  // Small enough to stay inside the bottle at the shards' resting places.
  b.SetSurface(Surface::Glass);
  Vector3 p[4] = {{-0.012f, 0, -0.01f}, {0.014f, 0, 0}, {0, 0.05f, 0}, {0, 0, 0.014f}};
  b.Triangle(p[0], p[1], p[2], kBottleGreen, 0.95f);
  b.Triangle(p[0], p[1], p[3], kBottleGreen, 0.95f);
  b.Triangle(p[0], p[2], p[3], kBottleGreen, 0.95f);
  b.Triangle(p[1], p[2], p[3], kBottleGreen, 0.95f);
}

// A flake of debris: a thin bent chip, drawn small by the smash bursts.
void Chip(MeshBuilder& b) {
  b.SetSurface(Surface::Plastic);
  b.Triangle({-0.5f, 0, -0.4f}, {0.5f, 0.1f, -0.3f}, {0.05f, 0, 0.5f}, kWhite, 0.6f);
  b.Triangle({0.5f, 0.1f, -0.3f}, {0.05f, 0, 0.5f}, {0.45f, -0.15f, 0.35f}, kWhite, 0.6f);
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
    Color c = (i % 3) ? Rgb(1, 0.88f, 0.3f) : Rgb(1, 0.55f, 0.15f);
    b.Triangle(d * 0.01f + side, d * 0.01f - side, d * len, c, 0);
    Vector3 side2 = Vector3::Cross(d, side).Normalized() * 0.012f;
    b.Triangle(d * 0.01f + side2, d * 0.01f - side2, d * len, c, 0);
  }
  b.Ellipsoid({0, 0, 0}, {0.03f, 0.03f, 0.03f}, Rgb(1, 1, 0.85f), 0, 6, 8);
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

// The ring a missed ball leaves on the surface it lands on, lying flat.
void MissRing(MeshBuilder& b) {
  b.SetTransform(Matrix4x4::TRS({0, 0.004f, 0}, Quaternion::Euler(90, 0, 0), {1, 1, 1}));
  b.Ring({0, 0, 0}, 0.03f, 0.042f, Rgb(0.95f, 0.93f, 0.86f), 40);
  b.Ring({0, 0, 0}, 0.012f, 0.018f, Rgb(0.95f, 0.93f, 0.86f), 28);
  b.ResetTransform();
}

void BeltSurface(MeshBuilder& b, Vector3 size) {
  b.SetSurface(Surface::Rubber);
  b.Box({0, 0, 0}, size, Rgb(0.2f, 0.21f, 0.23f), 0.2f);
}

// The rails with their yellow and black safety edges, the drums at the ends and the rollers under
// the belt, drawn beside its surface.
void BeltFrame(MeshBuilder& b, Vector3 size) {
  // Local y runs along the belt, local -z is up (the surface lies tipped forward).
  const float w = size.x, l = size.y, t = size.z;
  for (float s : {-1.0f, 1.0f}) {
    b.SetSurface(Surface::BrushedMetal);
    b.Box({s * (w / 2 + 0.02f), 0, -0.004f}, {0.04f, l + 0.08f, t + 0.03f}, Rgb(0.66f, 0.7f, 0.75f), 0.8f);
    b.SetSurface(Surface::Paint);
    b.Box({s * (w / 2 + 0.02f), 0, -t / 2 - 0.0115f}, {0.045f, l + 0.08f, 0.006f}, Rgb(0.98f, 0.78f, 0.1f),
          0.4f);
    // Black chevrons along the yellow edge.
    for (int k = 0; k < 24; ++k) {
      float y = -l / 2 + (k + 0.5f) * l / 24;
      b.Box({s * (w / 2 + 0.02f), y, -t / 2 - 0.0146f}, {0.046f, 0.03f, 0.001f}, kBlack, 0.2f);
    }
    b.SetSurface(Surface::BrushedMetal);
    b.Cylinder({-w / 2, s * l / 2, 0}, {w / 2, s * l / 2, 0}, t / 2 + 0.006f, Rgb(0.5f, 0.53f, 0.58f), 0.8f,
               20);
    // Bolt heads on the rails.
    for (int k = 0; k < 6; ++k) {
      float y = -l / 2 + (k + 0.5f) * l / 6;
      b.Cylinder({s * (w / 2 + 0.041f), y, -0.004f}, {s * (w / 2 + 0.044f), y, -0.004f}, 0.006f,
                 Rgb(0.45f, 0.47f, 0.5f), 0.9f, 8);
    }
  }
  for (int i = 1; i < 6; ++i) {
    float y = -l / 2 + l * i / 6.0f;
    b.Cylinder({-w / 2, y, t / 2 + 0.012f}, {w / 2, y, t / 2 + 0.012f}, 0.012f, Rgb(0.5f, 0.53f, 0.58f), 0.8f,
               12);
  }
}

void Roller(MeshBuilder& b) {
  b.SetSurface(Surface::BrushedMetal);
  b.Cylinder({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.03f, Rgb(0.5f, 0.53f, 0.58f), 0.8f, 20);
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
                    b.SetSurface(Surface::BrushedMetal);
                    b.Cylinder({0, 0, 0}, {0, 0.02f, 0}, 0.013f, kGold, 0.9f);
                  }));
  meshes.Register("PETBottle", Parts(PetBottle));
  meshes.Register("PillBottle", Parts(PillBottle));
  meshes.Register("PlasticCup", Parts(PlasticCup));
  meshes.Register("CrushedPlastic", Parts(CrushedPlastic));
  meshes.Register("Apple", Parts(Apple));
  meshes.Register("Banana", Parts(Banana));
  meshes.Register("Rat", Parts(Rat));
  meshes.Register("DebrisChip", Parts(Chip, {.castsShadow = false}));
  meshes.Register("SmashBurst", Parts(SmashBurst, {.unlit = true, .castsShadow = false}));
  meshes.Register("MissRing", Parts(MissRing, {.unlit = true, .castsShadow = false}));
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
  RegisterRoomMeshes(meshes);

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
