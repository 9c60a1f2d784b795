/*
 * Builds triangle meshes out of simple shapes. Each shape adds vertices through Vertex, which
 * applies the current transform and tags the current surface, then joins them by index through
 * Tri. Index arithmetic in the shapes depends on the exact order in which their vertices are
 * added. Take gathers the triangles into one run per surface, hands the mesh over and readies the
 * builder for the next.
 */
#include "engine/graphics/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A repeatable bump in [-1, 1] for crumpled surfaces.
float Hash(int a, int b) {
  // Unsigned arithmetic wraps instead of overflowing. The low 16 bits are then scaled, so 0 gives
  // -1 and 65535 gives 1.
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xffff) / 32767.5f - 1.0f;
}
}  // namespace

void MeshData::ComputeBounds() {
  if (vertices.empty()) return;
  // Starts from the first vertex rather than from zero, which would stretch the box to the origin.
  // An empty mesh keeps the bounds it had.
  boundsMin = boundsMax = {vertices[0].position[0], vertices[0].position[1], vertices[0].position[2]};
  for (const MeshVertex& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.position[0]), std::min(boundsMin.y, v.position[1]),
                 std::min(boundsMin.z, v.position[2])};
    boundsMax = {std::max(boundsMax.x, v.position[0]), std::max(boundsMax.y, v.position[1]),
                 std::max(boundsMax.z, v.position[2])};
  }
}

uint32_t MeshBuilder::Vertex(Vector3 p, Vector3 n, Color c, float shine, Vector2 uv) {
  Vector3 wp = transform_.MultiplyPoint(p);
  // Renormalised so that a scaling transform does not change the normal's length.
  Vector3 wn = transform_.MultiplyVector(n).Normalized();
  data_.vertices.push_back({{wp.x, wp.y, wp.z},
                            {wn.x, wn.y, wn.z},
                            {c.r, c.g, c.b, shine},
                            {uv.x, uv.y},
                            static_cast<float>(surface_)});
  // Indices stay valid until Take, because vertices are only appended.
  return static_cast<uint32_t>(data_.vertices.size() - 1);
}

void MeshBuilder::Box(Vector3 c, Vector3 s, Color color, float shine) {
  const Vector3 h = s * 0.5f;
  // Each face: normal, and two axes spanning it.
  struct Face {
    Vector3 n, u, v;
  };
  // In each row u x v points opposite to n, which gives the six faces the same winding seen from
  // outside; a changed row must keep this. Faces do not share vertices, since their normals differ
  // at the corners, so a box has 24.
  const Face faces[] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    Vector3 center = c + Vector3::Scale(f.n, h);
    Vector3 du = Vector3::Scale(f.u, h), dv = Vector3::Scale(f.v, h);
    // uv in metres along the face, so patterns keep their size on any box.
    float su = Vector3::Dot(Vector3{std::fabs(f.u.x), std::fabs(f.u.y), std::fabs(f.u.z)}, s);
    // The absolute axis picks the box's size along it. The top of a box 2 wide and 4 deep gets su
    // 2 and sv 4, so uv runs from (-1, -2) to (1, 2).
    float sv = Vector3::Dot(Vector3{std::fabs(f.v.x), std::fabs(f.v.y), std::fabs(f.v.z)}, s);
    uint32_t a = Vertex(center - du - dv, f.n, color, shine, {-su / 2, -sv / 2});
    uint32_t b = Vertex(center + du - dv, f.n, color, shine, {su / 2, -sv / 2});
    uint32_t cc = Vertex(center + du + dv, f.n, color, shine, {su / 2, sv / 2});
    uint32_t d = Vertex(center - du + dv, f.n, color, shine, {-su / 2, sv / 2});
    Tri(a, b, cc);
    Tri(a, cc, d);
  }
}

void MeshBuilder::Lathe(const std::vector<Vector2>& profile, int segments,
                        const std::function<Color(float)>& colorAt, float shine) {
  // Profile points are (radius, height), turned about the y axis. They should run from bottom to
  // top: a falling profile would turn the side normals inwards, and the caps take the first point
  // as the bottom.
  if (profile.size() < 2) return;
  const size_t n = profile.size();
  std::vector<uint32_t> rings;
  for (size_t i = 0; i < n; ++i) {
    // The normal of a ring leans against the profile's slope there.
    Vector2 prev = profile[i > 0 ? i - 1 : i], next = profile[i + 1 < n ? i + 1 : i];
    float dy = next.y - prev.y, dr = next.x - prev.x;
    float len = std::sqrt(dy * dy + dr * dr);
    // The slope turned by a quarter: a vertical stretch gives (1, 0), straight out, and one that
    // narrows upwards leans up. Coinciding neighbours fall back to straight out.
    float nr = len > 1e-6f ? dy / len : 1, ny = len > 1e-6f ? -dr / len : 0;
    Color c = colorAt(profile[i].y);
    // One vertex more than there are segments: the last repeats the first position with u = 1, so
    // the texture does not run backwards across the closing segment.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      Vertex({profile[i].x * ca, profile[i].y, profile[i].x * sa}, {nr * ca, ny, nr * sa}, c, shine,
             {static_cast<float>(s) / segments, profile[i].y});
    }
    rings.push_back(static_cast<uint32_t>(data_.vertices.size() - (segments + 1)));
  }
  for (size_t i = 0; i + 1 < n; ++i)
    for (int s = 0; s < segments; ++s) {
      // a and b lie on this ring, c and d at the same angles on the next; two triangles fill the
      // gap between them.
      uint32_t a = rings[i] + s, b = rings[i] + s + 1, c = rings[i + 1] + s, d = rings[i + 1] + s + 1;
      Tri(a, c, b);
      Tri(b, c, d);
    }
  auto cap = [&](Vector2 p, float ny) {
    // An end that already meets the axis leaves no hole to close.
    if (p.x < 1e-5f) return;
    Color c = colorAt(p.y);
    // Caps add their own vertices, because their normals point along y and not outwards like the
    // side's.
    uint32_t center = Vertex({0, p.y, 0}, {0, ny, 0}, c, shine);
    uint32_t first = static_cast<uint32_t>(data_.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      Vertex({p.x * std::cos(a), p.y, p.x * std::sin(a)}, {0, ny, 0}, c, shine);
    }
    for (int s = 0; s < segments; ++s) Tri(center, first + s, first + s + 1);
  };
  cap(profile.front(), -1);
  cap(profile.back(), 1);
}

void MeshBuilder::Ellipsoid(Vector3 c, Vector3 r, Color color, float shine, int rings, int segments,
                            float noise) {
  uint32_t first = static_cast<uint32_t>(data_.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    // v runs from 0 at the top pole to pi at the bottom one, and u goes round the y axis.
    float v = kPi * i / rings;
    for (int s = 0; s <= segments; ++s) {
      float u = 2 * kPi * s / segments;
      Vector3 unit{std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
      float bump = 1.0f;
      // The modulo gives the repeated last vertex the same bump as the first, and the poles get
      // none, so no cracks open. A noise of 0.1 moves a point by up to a tenth of its distance
      // from the centre, in or out.
      if (noise > 0 && i > 0 && i < rings) bump += noise * Hash(i, s % segments);
      Vector3 p = c + Vector3::Scale(unit, r) * bump;
      // Dividing by the radii gives the direction at right angles to a stretched surface, so no
      // radius may be 0. Bumps do not enter into it.
      Vector3 n = Vector3{unit.x / r.x, unit.y / r.y, unit.z / r.z}.Normalized();
      Vertex(p, n, color, shine, {static_cast<float>(s) / segments, static_cast<float>(i) / rings});
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = first + i * (segments + 1) + s, b = a + 1, cc = a + segments + 1, d = cc + 1;
      Tri(a, b, cc);
      Tri(b, d, cc);
    }
}

void MeshBuilder::Cylinder(Vector3 from, Vector3 to, float radius, Color color, float shine, int segments) {
  // A two-point tube of constant radius, which brings its end caps with it.
  std::vector<Vector3> path = {from, to};
  std::vector<float> radii = {radius, radius};
  Tube(
      path, radii, [&](float) { return color; }, shine, segments);
}

void MeshBuilder::Tube(const std::vector<Vector3>& path, const std::vector<float>& radii,
                       const std::function<Color(float)>& colorAt, float shine, int segments) {
  const size_t n = path.size();
  // Each path point needs a radius of its own; a mismatch adds nothing.
  if (n < 2 || radii.size() != n) return;
  std::vector<uint32_t> rings;
  Vector3 side = {1, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    // Inside the path this runs from the previous point to the next, so a ring at a bend tilts
    // between the two segments; the ends use their single segment.
    Vector3 dir = (path[i + 1 < n ? i + 1 : i] - path[i > 0 ? i - 1 : i]).Normalized();
    // A frame around the path that turns smoothly with it.
    Vector3 up = Vector3::Cross(dir, side);
    // side carries over from ring to ring, which keeps the rings lined up without twisting. When
    // dir is parallel to it the cross product vanishes, as at the start of a path along x, and a
    // fixed axis is used instead.
    if (up.SqrMagnitude() < 1e-6f) up = Vector3::Cross(dir, {0, 1, 0});
    if (up.SqrMagnitude() < 1e-6f) up = Vector3::Cross(dir, {0, 0, 1});
    up = up.Normalized();
    side = Vector3::Cross(up, dir).Normalized();
    float t = static_cast<float>(i) / (n - 1);
    Color c = colorAt(t);
    rings.push_back(static_cast<uint32_t>(data_.vertices.size()));
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      Vector3 normal = side * std::cos(a) + up * std::sin(a);
      Vertex(path[i] + normal * radii[i], normal, c, shine, {static_cast<float>(s) / segments, t});
    }
  }
  for (size_t i = 0; i + 1 < n; ++i)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = rings[i] + s, b = a + 1, c = rings[i + 1] + s, d = c + 1;
      Tri(a, b, c);
      Tri(b, d, c);
    }
  for (int end = 0; end < 2; ++end) {
    size_t i = end ? n - 1 : 0;
    // The sign turns the first cap back along the path and the last one forwards.
    Vector3 dir = (path[n - 1] - path[0]).Normalized() * (end ? 1.0f : -1.0f);
    Color c = colorAt(end ? 1.0f : 0.0f);
    uint32_t center = Vertex(path[i], dir, c, shine);
    for (int s = 0; s < segments; ++s) {
      // Positions are copied into p0 and p1 before Vertex is called again, since its push_back may
      // move the vertices and leave these references dangling.
      const MeshVertex& v0 = data_.vertices[rings[i] + s];
      const MeshVertex& v1 = data_.vertices[rings[i] + s + 1];
      Vector3 p0{v0.position[0], v0.position[1], v0.position[2]},
          p1{v1.position[0], v1.position[1], v1.position[2]};
      // Positions are already moved; add the cap's rim without moving them again.
      Matrix4x4 keep = transform_;
      transform_ = Matrix4x4();
      // Vertex would normally transform the normal as well, so with the identity in place it has
      // to be done here.
      Vector3 wd = keep.MultiplyVector(dir).Normalized();
      uint32_t a = Vertex(p0, wd, c, shine), b = Vertex(p1, wd, c, shine);
      transform_ = keep;
      Tri(center, a, b);
    }
  }
}

void MeshBuilder::Band(float y0, float y1, float r0, float r1, Color color, float shine, int segments) {
  // The radius lost per unit of height is the normal's upward lean: from radius 2 to 1 over a
  // height of 1 it is 1, or 45 degrees. The lower limit avoids dividing by zero for a flat band.
  // The ends stay open.
  const float slope = (r0 - r1) / std::max(y1 - y0, 1e-6f);
  const uint32_t first = static_cast<uint32_t>(data_.vertices.size());
  for (int ring = 0; ring < 2; ++ring) {
    const float y = ring ? y1 : y0, r = ring ? r1 : r0;
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      Vector3 n = Vector3{ca, slope, sa}.Normalized();
      Vertex({r * ca, y, r * sa}, n, color, shine,
             {static_cast<float>(s) / segments, static_cast<float>(ring)});
    }
  }
  for (int s = 0; s < segments; ++s) {
    // c and d lie on the second ring, which starts segments + 1 vertices after the first.
    uint32_t a = first + s, b = a + 1, c = first + segments + 1 + s, d = c + 1;
    Tri(a, c, b);
    Tri(b, c, d);
  }
}

void MeshBuilder::Panel(Vector3 center, Vector3 right, Vector3 up, Color color, float shine) {
  // right and up are half extents, so the panel is twice as long each way. Swapping them turns its
  // normal round.
  const Vector3 n = Vector3::Cross(right, up).Normalized();
  uint32_t a = Vertex(center - right - up, n, color, shine, {0, 0});
  uint32_t b = Vertex(center + right - up, n, color, shine, {1, 0});
  uint32_t c = Vertex(center + right + up, n, color, shine, {1, 1});
  uint32_t d = Vertex(center - right + up, n, color, shine, {0, 1});
  Tri(a, b, c);
  Tri(a, c, d);
}

void MeshBuilder::Extrude(const std::vector<Vector2>& outline, float y0, float y1, Color color, float shine) {
  const size_t n = outline.size();
  if (n < 3) return;
  float perimeter = 0;
  // The modulo closes the outline, adding the edge from the last corner to the first.
  for (size_t i = 0; i < n; ++i) perimeter += (outline[(i + 1) % n] - outline[i]).Magnitude();
  Vector2 mid{0, 0};
  for (Vector2 p : outline) mid = mid + p;
  mid = mid * (1.0f / static_cast<float>(n));
  // Sides: each corner's normal is the mean of its two edges' outward normals.
  auto edgeNormal = [&](size_t i) {
    Vector2 a = outline[i], b = outline[(i + 1) % n], d = b - a;
    Vector3 normal = Vector3{d.y, 0, -d.x}.Normalized();
    Vector2 out = (a + b) * 0.5f - mid;
    // Of the edge's two perpendiculars, picks the one facing away from the centre, so the outline
    // may run either way round. For edge (1, -1) to (1, 1) about a centre of (0, 0), the normal
    // (1, 0, 0) is kept. This needs the centre on the inner side of each edge, as in a convex
    // outline.
    return normal.x * out.x + normal.z * out.y < 0 ? -normal : normal;
  };
  const uint32_t first = static_cast<uint32_t>(data_.vertices.size());
  float along = 0;
  for (size_t i = 0; i <= n; ++i) {
    const size_t k = i % n;
    // n is added before subtracting because k is unsigned and would wrap below 0 at the first
    // corner.
    Vector3 normal = (edgeNormal((k + n - 1) % n) + edgeNormal(k)).Normalized();
    const float u = perimeter > 0 ? along / perimeter : 0;
    Vertex({outline[k].x, y0, outline[k].y}, normal, color, shine, {u, y0});
    Vertex({outline[k].x, y1, outline[k].y}, normal, color, shine, {u, y1});
    // Advanced after the corner is written, so u is the share of the way walked up to it. A 1 by 3
    // rectangle starting with a short side gets 0, 0.125, 0.5, 0.625 and 1.
    if (i < n) along += (outline[(k + 1) % n] - outline[k]).Magnitude();
  }
  for (size_t i = 0; i < n; ++i) {
    // Each corner added a lower and then an upper vertex, so the next corner starts at a + 2.
    uint32_t a = first + static_cast<uint32_t>(2 * i), b = a + 1, c = a + 2, d = a + 3;
    Tri(a, b, c);
    Tri(b, d, c);
  }
  // Caps: fans about the outline's centre.
  for (int end = 0; end < 2; ++end) {
    const float y = end ? y1 : y0;
    const Vector3 normal{0, end ? 1.0f : -1.0f, 0};
    uint32_t centre = Vertex({mid.x, y, mid.y}, normal, color, shine);
    uint32_t ring = static_cast<uint32_t>(data_.vertices.size());
    for (Vector2 p : outline) Vertex({p.x, y, p.y}, normal, color, shine);
    for (size_t i = 0; i < n; ++i) {
      uint32_t a = ring + static_cast<uint32_t>(i), b = ring + static_cast<uint32_t>((i + 1) % n);
      // The ends face opposite ways, so one of them needs the reverse order.
      end ? Tri(centre, b, a) : Tri(centre, a, b);
    }
  }
}

void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, float shine) {
  Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
  uint32_t i = Vertex(a, n, color, shine), j = Vertex(b, n, color, shine), k = Vertex(c, n, color, shine);
  Tri(i, j, k);
  // A second set with normal and winding reversed gives the triangle a back face.
  uint32_t i2 = Vertex(a, -n, color, shine), j2 = Vertex(b, -n, color, shine),
           k2 = Vertex(c, -n, color, shine);
  Tri(i2, k2, j2);
}

void MeshBuilder::Ring(Vector3 c, float inner, float outer, Color color, int segments) {
  uint32_t first = static_cast<uint32_t>(data_.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * s / segments;
    Vector3 d{std::cos(a), std::sin(a), 0};
    Vertex(c + d * inner, {0, 0, -1}, color, 0);
    Vertex(c + d * outer, {0, 0, -1}, color, 0);
  }
  for (int s = 0; s < segments; ++s) {
    // Vertices alternate inner and outer, so a and a + 1 form one spoke, a + 2 and a + 3 the next.
    uint32_t a = first + 2 * s;
    Tri(a, a + 1, a + 2);
    Tri(a + 1, a + 3, a + 2);
  }
}

void MeshBuilder::Disc(Vector3 c, float radius, Color color, int segments) {
  uint32_t center = Vertex(c, {0, 1, 0}, color, 0, {0, 0});
  uint32_t first = static_cast<uint32_t>(data_.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * s / segments;
    // uv.x is 0 at the centre and 1 on the rim, so between them it measures the distance from the
    // centre.
    Vertex(c + Vector3{std::cos(a), 0, std::sin(a)} * radius, {0, 1, 0}, color, 0, {1, 0});
  }
  for (int s = 0; s < segments; ++s) Tri(center, first + s + 1, first + s);
}

MeshData MeshBuilder::Take() {
  MeshData out = std::move(data_);
  out.indices.clear();
  // Solid surfaces first, then the see-through ones, each in one run.
  for (bool seeThrough : {false, true}) {
    // The solid runs are in by now, so this is where see-through indices begin; with none, it
    // equals the index count.
    if (seeThrough) out.translucentStart = out.indices.size();
    for (int k = 0; k < kSurfaceKinds; ++k) {
      std::vector<uint32_t>& tris = bySurface_[k];
      const Surface surface = static_cast<Surface>(k);
      if (tris.empty() || IsSeeThrough(surface) != seeThrough) continue;
      // The size before the insert is where the run starts: after a first run of 36 indices, the
      // next starts at 36.
      out.ranges.push_back({surface, out.indices.size(), tris.size()});
      out.indices.insert(out.indices.end(), tris.begin(), tris.end());
      // Leftover triangles would otherwise point into vertices that have been handed over.
      tris.clear();
    }
  }
  // A moved-from object has unspecified contents, so a fresh one replaces it. transform_ is not
  // reset and carries over to the next mesh.
  data_ = MeshData();
  surface_ = Surface::Paint;
  out.ComputeBounds();
  return out;
}

}  // namespace engine
