/*
 * Builds the plain table and room from boxes given by centre and size, each in a builder of its
 * own.
 */
#include "engine/render/room_meshes.h"

namespace engine {

MeshData RoomMeshes::Table(Vector2 footprint, float height) {
  MeshBuilder b;
  b.SetSurface(Surface::Wood);
  const Color wood = Rgb(0.55f, 0.36f, 0.2f), dark = Rgb(0.36f, 0.23f, 0.13f);
  // Centred half its thickness down, the 5 cm top spans y -0.05 to 0.
  b.Box({0, -0.025f, 0}, {footprint.x, 0.05f, footprint.y}, wood, 0.25f);
  b.Box({0, -0.06f, 0}, {footprint.x - 0.1f, 0.04f, footprint.y - 0.1f}, dark, 0.1f);
  // Legs stand 4 cm inside the edge: for a width of 1.1 they are centred at 0.48 and reach 0.51.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      b.Box({sx * (footprint.x / 2 - 0.07f), -height / 2, sz * (footprint.y / 2 - 0.07f)},
            {0.06f, height, 0.06f}, dark, 0.1f);
  return b.Take();
}

MeshData RoomMeshes::Shell(float size) {
  MeshBuilder b;
  const float h = 2.8f;
  b.SetSurface(Surface::Planks);
  b.Box({0, -0.01f, 0}, {size, 0.02f, size}, Rgb(0.62f, 0.5f, 0.38f), 0.15f);
  b.SetSurface(Surface::Plaster);
  // Walls are centred at h / 2 so that they stand on y = 0.
  b.Box({0, h / 2, size / 2}, {size, h, 0.02f}, Rgb(0.82f, 0.8f, 0.74f), 0.05f);
  b.Box({-size / 2, h / 2, 0}, {0.02f, h, size}, Rgb(0.76f, 0.78f, 0.74f), 0.05f);
  b.Box({size / 2, h / 2, 0}, {0.02f, h, size}, Rgb(0.76f, 0.78f, 0.74f), 0.05f);
  b.Box({0, h / 2, -size / 2}, {size, h, 0.02f}, Rgb(0.8f, 0.78f, 0.72f), 0.05f);
  b.Box({0, 0.05f, size / 2 - 0.02f}, {size, 0.1f, 0.02f}, Rgb(0.95f, 0.95f, 0.93f), 0.1f);  // skirting
  b.Box({0, h, 0}, {size, 0.02f, size}, Rgb(0.92f, 0.92f, 0.9f), 0.0f);
  return b.Take();
}

}  // namespace engine
