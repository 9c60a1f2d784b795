/*
 * Builds the geometry for the "Room" and "Table" recipes by sending boxes, prisms, lathed shapes
 * and discs to a MeshBuilder. RegisterRoomMeshes hands over the two functions, and Room then calls
 * the helpers for window, door, poster, bins and plant with positions worked out from its size.
 * The builder carries state between calls: the current surface applies to what follows, so each
 * helper sets it before drawing, and a helper that sets a transform resets it before returning.
 * Window, Door and Table set none and rely on that.
 */
#include "game/scenes/room_meshes.h"

#include <cmath>
#include <vector>

#include "engine/graphics/mesh_recipes.h"

namespace game::scenes {

namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Surface;
using engine::Vector2;
using engine::Vector3;

using engine::kPi;

using engine::Rgb;

// Covers both walls that close the z axis; kWallSide covers the two that close x.
const Color kWallBack = Rgb(0.86f, 0.83f, 0.76f);
const Color kWallSide = Rgb(0.8f, 0.82f, 0.78f);
const Color kTrim = Rgb(0.95f, 0.94f, 0.9f);
const Color kOak = Rgb(0.62f, 0.42f, 0.24f);
const Color kWalnut = Rgb(0.4f, 0.26f, 0.15f);
const Color kSteel = Rgb(0.7f, 0.72f, 0.75f);

// A bin for one material: a tapered body, a lid with a slot, and a white ring on its front.
void Bin(MeshBuilder& b, Vector3 at, Color colour) {
  // w and d are half-widths while h is the full height, so the rim measures 0.48 by 0.44.
  const float w = 0.24f, d = 0.22f, h = 0.62f;
  // The foot is 85% of the rim in each direction, 0.408 by 0.374, and forms only the lowest 5 cm.
  std::vector<Vector2> foot = {
      {-w * 0.85f, -d * 0.85f}, {w * 0.85f, -d * 0.85f}, {w * 0.85f, d * 0.85f}, {-w * 0.85f, d * 0.85f}};
  b.SetSurface(Surface::Plastic);
  b.SetTransform(Matrix4x4::TRS(at, Quaternion::Identity(), Vector3::One()));
  // The body widens towards the top: two stacked prisms.
  b.Extrude(foot, 0.0f, 0.05f, colour, 0.4f);
  std::vector<Vector2> top = {{-w, -d}, {w, -d}, {w, d}, {-w, d}};
  b.Extrude(top, 0.05f, h, colour, 0.4f);
  // The lid rests on the body, from h to h + 0.04, and overhangs it by 1.5 cm on each side.
  b.Box({0, h + 0.02f, 0}, {2 * w + 0.03f, 0.04f, 2 * d + 0.03f},
        {colour.r * 0.8f, colour.g * 0.8f, colour.b * 0.8f, 1}, 0.45f);
  // The slot is a thin dark plate, not a hole. It reaches from 0.659 to 0.663 while the lid ends
  // at 0.66, so 3 mm stay visible above it.
  b.Box({0, h + 0.041f, -0.05f}, {0.22f, 0.004f, 0.03f}, Rgb(0.1f, 0.1f, 0.1f), 0.1f);
  b.SetSurface(Surface::Paint);
  // Replaces the transform above, which is why the offset is added to at. The front faces -z, and
  // the extra 2 mm keep the ring from sharing a plane with the body.
  b.SetTransform(Matrix4x4::TRS(at + Vector3{0, 0.36f, -d - 0.002f}, Quaternion::Identity(), Vector3::One()));
  b.Ring({0, 0, 0}, 0.055f, 0.075f, kTrim, 28);
  for (int i = 0; i < 3; ++i) {
    // Places the three arrowheads at 90, 210 and 330 degrees.
    const float a = i * 2 * kPi / 3 + kPi / 2;
    // Radius 0.065 is the middle of the ring's band from 0.055 to 0.075; the small negative z
    // lifts the arrowhead off the ring.
    Vector3 p{0.065f * std::cos(a), 0.065f * std::sin(a), -0.001f};
    // The tangent at that angle, 3 cm long, gives the pointing direction. For i = 0 the tip lies
    // at (-0.03, 0.065) and the base corners at (-0.006, 0.085) and (-0.006, 0.045).
    Vector3 t{-std::sin(a) * 0.03f, std::cos(a) * 0.03f, 0};
    b.Triangle(p + t, p + t * 0.2f + Vector3{std::cos(a) * 0.02f, std::sin(a) * 0.02f, 0},
               p + t * 0.2f - Vector3{std::cos(a) * 0.02f, std::sin(a) * 0.02f, 0}, kTrim, 0.2f);
  }
  b.ResetTransform();
}

// Fits a wall at positive x: the parts step towards -x, into the room. The arguments bound the
// opening along z and y.
void Window(MeshBuilder& b, float x, float z0, float z1, float y0, float y1) {
  // Daylight in the panes, a white frame with a cross bar, a sill under it.
  b.SetSurface(Surface::Glow);
  const float zc = (z0 + z1) / 2, yc = (y0 + y1) / 2;
  // Each pane takes half the height, so its centre lies a quarter of the height from the middle.
  // For 0.95 to 2.0 the lower pane is centred at 1.2125 and meets the upper one at 1.475.
  b.Panel({x - 0.004f, yc - (y1 - y0) * 0.25f, zc}, {0, 0, (z1 - z0) / 2}, {0, (y1 - y0) / 4, 0},
          Rgb(0.82f, 0.9f, 0.98f), 0);
  b.Panel({x - 0.004f, yc + (y1 - y0) * 0.25f, zc}, {0, 0, (z1 - z0) / 2}, {0, (y1 - y0) / 4, 0},
          Rgb(0.7f, 0.83f, 0.97f), 0);
  b.SetSurface(Surface::Paint);
  const float t = 0.05f;
  // The horizontal bars are longer by t, half of it at each end, which fills the corners where
  // they cross the upright bars.
  b.Box({x - 0.02f, y0, zc}, {0.05f, t, z1 - z0 + t}, kTrim, 0.3f);
  b.Box({x - 0.02f, y1, zc}, {0.05f, t, z1 - z0 + t}, kTrim, 0.3f);
  b.Box({x - 0.02f, yc, z0}, {0.05f, y1 - y0, t}, kTrim, 0.3f);
  b.Box({x - 0.02f, yc, z1}, {0.05f, y1 - y0, t}, kTrim, 0.3f);
  b.Box({x - 0.02f, yc, zc}, {0.04f, y1 - y0, 0.03f}, kTrim, 0.3f);
  b.Box({x - 0.02f, yc, zc}, {0.04f, 0.03f, z1 - z0}, kTrim, 0.3f);
  b.Box({x - 0.08f, y0 - 0.04f, zc}, {0.16f, 0.03f, z1 - z0 + 0.2f}, kTrim, 0.35f);
}

// The counterpart of Window for a wall at negative x: depth offsets go towards +x.
void Door(MeshBuilder& b, float x, float z0, float z1) {
  const float h = 2.05f, zc = (z0 + z1) / 2;
  b.SetSurface(Surface::Wood);
  b.Box({x + 0.02f, h / 2, zc}, {0.03f, h, z1 - z0}, Rgb(0.72f, 0.55f, 0.36f), 0.25f);
  // Two sunken panels.
  for (float y : {0.55f, 1.5f})
    b.Box({x + 0.037f, y, zc}, {0.006f, 0.7f, (z1 - z0) * 0.7f}, Rgb(0.66f, 0.5f, 0.33f), 0.25f);
  b.SetSurface(Surface::Paint);
  // The extra 0.16 spans the two 0.08 jambs on either side of the leaf.
  b.Box({x + 0.02f, h + 0.04f, zc}, {0.05f, 0.08f, z1 - z0 + 0.16f}, kTrim, 0.3f);
  b.Box({x + 0.02f, h / 2, z0 - 0.04f}, {0.05f, h, 0.08f}, kTrim, 0.3f);
  b.Box({x + 0.02f, h / 2, z1 + 0.04f}, {0.05f, h, 0.08f}, kTrim, 0.3f);
  b.SetSurface(Surface::BrushedMetal);
  // The handle is two cylinders sharing one end point: a spindle 5 cm out from the door, then a
  // lever 12 cm along -z.
  b.Cylinder({x + 0.04f, 1.0f, z1 - 0.08f}, {x + 0.09f, 1.0f, z1 - 0.08f}, 0.012f, kSteel, 0.9f, 10);
  b.Cylinder({x + 0.09f, 1.0f, z1 - 0.08f}, {x + 0.09f, 1.0f, z1 - 0.2f}, 0.01f, kSteel, 0.9f, 10);
}

// A poster that says what goes where: three coloured discs over three bars.
void Poster(MeshBuilder& b, Vector3 at) {
  b.SetSurface(Surface::Paint);
  b.Box(at, {0.7f, 0.95f, 0.01f}, Rgb(0.97f, 0.96f, 0.92f), 0.2f);
  const Color colours[] = {Rgb(0.2f, 0.62f, 0.3f), Rgb(0.95f, 0.75f, 0.15f), Rgb(0.15f, 0.42f, 0.85f)};
  for (int i = 0; i < 3; ++i) {
    const float x = at.x + (i - 1) * 0.21f;
    // An inner radius of 0 makes the ring a full disc. The board's front is at at.z - 0.005, so
    // the disc floats 2 mm before it; the transform is reset at once because the bars use room
    // coordinates.
    b.SetTransform(Matrix4x4::TRS({x, at.y + 0.18f, at.z - 0.007f}, Quaternion::Identity(), Vector3::One()));
    b.Ring({0, 0, 0}, 0, 0.08f, colours[i], 28);
    b.ResetTransform();
    b.Box({x, at.y - 0.12f, at.z - 0.006f}, {0.16f, 0.035f, 0.002f}, colours[i], 0.2f);
    b.Box({x, at.y - 0.2f, at.z - 0.006f}, {0.12f, 0.02f, 0.002f}, Rgb(0.5f, 0.5f, 0.5f), 0.2f);
  }
  b.Box({at.x, at.y + 0.38f, at.z - 0.006f}, {0.5f, 0.06f, 0.002f}, Rgb(0.2f, 0.22f, 0.26f), 0.2f);
}

void Plant(MeshBuilder& b, Vector3 at) {
  b.SetSurface(Surface::Ceramic);
  b.SetTransform(Matrix4x4::TRS(at, Quaternion::Identity(), Vector3::One()));
  // The profile lists radius and height: up the outside, over the rim, then back to the axis at
  // 0.3, which closes the pot just below its rim.
  b.Lathe(
      {{0, 0}, {0.13f, 0}, {0.17f, 0.32f}, {0.19f, 0.34f}, {0.15f, 0.34f}, {0, 0.3f}}, 20,
      [](float) { return Rgb(0.72f, 0.36f, 0.2f); }, 0.5f);
  b.ResetTransform();
  b.SetSurface(Surface::Plastic);
  for (int i = 0; i < 9; ++i) {
    // Steps of 2.4 radians, about 137.5 degrees, spread the leaves without lining them up. Lean
    // repeats every 3 leaves and height every 4, so no two of the nine share both.
    const float a = i * 2.4f, lean = 0.1f + 0.05f * (i % 3);
    Vector3 leaf{at.x + std::cos(a) * lean, at.y + 0.5f + 0.08f * (i % 4), at.z + std::sin(a) * lean};
    b.Ellipsoid(leaf, {0.05f + 0.02f * (i % 2), 0.16f, 0.05f}, Rgb(0.2f + 0.04f * (i % 3), 0.5f, 0.22f), 0.4f,
                6, 8);
  }
}

void Room(MeshBuilder& b, Vector3 size) {
  // Each axis falls back by itself when zero or negative: (6, 0, 0) gives a room of 6 by 2.8 by 9.
  const float w = size.x > 0 ? size.x : 9.0f, h = size.y > 0 ? size.y : 2.8f, d = size.z > 0 ? size.z : 9.0f;
  b.SetSurface(Surface::Planks);
  b.Box({0, -0.01f, 0}, {w, 0.02f, d}, Rgb(0.66f, 0.52f, 0.38f), 0.3f);
  b.SetSurface(Surface::Plaster);
  // Walls are centred on the boundary and 2 cm thick, so their inner faces lie 1 cm inside it. The
  // offsets of everything mounted on them start from there.
  b.Box({0, h / 2, d / 2}, {w, h, 0.02f}, kWallBack, 0.05f);
  b.Box({-w / 2, h / 2, 0}, {0.02f, h, d}, kWallSide, 0.05f);
  b.Box({w / 2, h / 2, 0}, {0.02f, h, d}, kWallSide, 0.05f);
  b.Box({0, h / 2, -d / 2}, {w, h, 0.02f}, kWallBack, 0.05f);
  b.SetSurface(Surface::Paint);
  b.Box({0, h, 0}, {w, 0.02f, d}, Rgb(0.93f, 0.93f, 0.91f), 0.0f);
  // Skirting and a picture rail round every wall.
  for (float y : {0.06f, 2.1f}) {
    // The skirting at 0.06 is 0.12 tall and so stands exactly on the floor; the rail is a 3 cm
    // strip.
    const float tall = y < 1 ? 0.12f : 0.03f;
    b.Box({0, y, d / 2 - 0.02f}, {w, tall, 0.025f}, kTrim, 0.3f);
    b.Box({0, y, -d / 2 + 0.02f}, {w, tall, 0.025f}, kTrim, 0.3f);
    b.Box({-w / 2 + 0.02f, y, 0}, {0.025f, tall, d}, kTrim, 0.3f);
    b.Box({w / 2 - 0.02f, y, 0}, {0.025f, tall, d}, kTrim, 0.3f);
  }
  // Only x follows the room's size. The z range and heights are fixed, and the sill ends at z =
  // 2.0, so the room must be deeper than 4 to contain it.
  Window(b, w / 2 - 0.01f, -0.4f, 1.9f, 0.95f, 2.0f);
  Door(b, -w / 2 + 0.01f, 0.6f, 1.5f);
  Poster(b, {-1.3f, 1.45f, d / 2 - 0.02f});
  // A shelf with a few boxes on the back wall.
  b.SetSurface(Surface::Wood);
  // The shelf's top is at 1.37; the boxes and the vase on it have their undersides at that height,
  // so they must move together.
  b.Box({1.4f, 1.35f, d / 2 - 0.15f}, {1.6f, 0.04f, 0.28f}, kOak, 0.3f);
  b.SetSurface(Surface::Cardboard);
  b.Box({0.9f, 1.49f, d / 2 - 0.16f}, {0.32f, 0.24f, 0.22f}, Rgb(0.66f, 0.5f, 0.32f), 0.1f);
  b.Box({1.3f, 1.45f, d / 2 - 0.16f}, {0.26f, 0.16f, 0.2f}, Rgb(0.7f, 0.55f, 0.36f), 0.1f);
  b.SetSurface(Surface::Ceramic);
  b.SetTransform(Matrix4x4::TRS({1.8f, 1.37f, d / 2 - 0.16f}, Quaternion::Identity(), Vector3::One()));
  b.Lathe(
      {{0, 0}, {0.07f, 0}, {0.08f, 0.2f}, {0, 0.2f}}, 16, [](float) { return Rgb(0.2f, 0.45f, 0.6f); }, 0.7f);
  b.ResetTransform();
  // The bins the game sorts into, along the back wall.
  Bin(b, {0.85f, 0, d / 2 - 0.3f}, Rgb(0.18f, 0.58f, 0.3f));
  Bin(b, {1.45f, 0, d / 2 - 0.3f}, Rgb(0.95f, 0.74f, 0.12f));
  Bin(b, {2.05f, 0, d / 2 - 0.3f}, Rgb(0.16f, 0.4f, 0.85f));
  Plant(b, {-w / 2 + 0.5f, 0, d / 2 - 0.5f});
  // A lamp on the ceiling.
  b.SetSurface(Surface::Glow);
  // The quarter turn about x lays the upright disc flat, 2 cm under the ceiling's lower face.
  b.SetTransform(Matrix4x4::TRS({0, h - 0.03f, 1.0f}, Quaternion::Euler(90, 0, 0), Vector3::One()));
  b.Ring({0, 0, 0}, 0, 0.22f, Rgb(1.0f, 0.97f, 0.88f), 28);
  b.ResetTransform();
  // A rug under the table: a border and a field.
  b.SetSurface(Surface::Fabric);
  b.Box({0, 0.004f, -1.0f}, {2.4f, 0.008f, 3.6f}, Rgb(0.3f, 0.36f, 0.45f), 0.0f);
  // The field overlaps the border's top and rises 3 mm above it, leaving a 15 cm edge visible all
  // round.
  b.Box({0, 0.009f, -1.0f}, {2.1f, 0.004f, 3.3f}, Rgb(0.62f, 0.6f, 0.54f), 0.0f);
}

void Table(MeshBuilder& b, Vector3 size) {
  const float fx = size.x > 0 ? size.x : 1.1f, h = size.y > 0 ? size.y : 0.75f,
              fz = size.z > 0 ? size.z : 2.5f;
  b.SetSurface(Surface::Wood);
  b.Box({0, -0.025f, 0}, {fx, 0.05f, fz}, kOak, 0.35f);
  b.Box({0, -0.085f, 0}, {fx - 0.12f, 0.07f, fz - 0.12f}, kWalnut, 0.2f);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      // Leg centres are 8 cm in from the edges. At h = 0.75 a leg runs from -0.01 to -0.74, with
      // its ends hidden inside the top and the steel foot.
      const Vector3 leg{sx * (fx / 2 - 0.08f), -h / 2, sz * (fz / 2 - 0.08f)};
      // Set again for each leg, since the foot below switches the surface to metal.
      b.SetSurface(Surface::Wood);
      b.Box(leg, {0.07f, h - 0.02f, 0.07f}, kWalnut, 0.2f);
      b.SetSurface(Surface::BrushedMetal);
      b.Box({leg.x, -h + 0.01f, leg.z}, {0.075f, 0.02f, 0.075f}, kSteel, 0.8f);
    }
}

}  // namespace

void RegisterRoomMeshes(engine::MeshRecipes& meshes) {
  const engine::MeshStyle sized{.castsShadow = false, .fitsBoxCollider = true};
  meshes.Register("Room", {.surface = Room, .style = sized});
  meshes.Register("Table", {.surface = Table, .style = sized});
}

}  // namespace game::scenes
