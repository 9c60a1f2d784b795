/*
 * Turns angles, axes and directions into quaternions and matrices, and applies them to points and
 * vectors. Nothing here keeps state, so calls need no order. TRS rotates the scaled axes with a
 * quaternion to build a world matrix, and Perspective builds a projection whose w MultiplyPoint
 * divides by. Rotating a vector and Slerp assume unit quaternions, while EulerAngles and Angle
 * normalise theirs first.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative such as -1e-9 plus 360 rounds to exactly 360 in float, which must become 0 to
  // stay in range.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void detail::HalfAngleSineCosine(float degrees, float& sine, float& cosine) {
  float half = degrees * kDegToRad * 0.5f;
  sine = std::sin(half);
  cosine = std::cos(half);
}

// Expands q * v * inverse(q) into two cross products, which holds for unit q only. A 90 degree
// turn about y takes (0,0,1) to (0,0,1) + (1,0,0) + (0,0,-1) = (1,0,0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::EulerAngles() const {
  // Rotation matrix rows of y * x * z; see Euler.
  Quaternion q = Normalized();
  float r02 = 2 * (q.x * q.z + q.w * q.y);
  float r12 = 2 * (q.y * q.z - q.w * q.x);
  float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float r10 = 2 * (q.x * q.y + q.w * q.z);
  float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float r20 = 2 * (q.x * q.z - q.w * q.y);
  // atan2 over the cosine keeps x accurate near +-90 degrees, where asin loses half its digits;
  // only a true gimbal lock folds z into y.
  float cx = std::sqrt(r02 * r02 + r22 * r22);
  float ex = std::atan2(-r12, cx);
  float ey, ez;
  if (cx > 1e-6f) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // With x at 90 degrees only y - z can be recovered, so y 50 and z 20 read back as y 30 and z
    // 0.
    ey = std::atan2(-r20, r00);
    ez = 0;
  }
  return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return Identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // An up that is zero or parallel to f gives no right axis. Forward then stands in for it, and if
  // f lies along z as well, Right is perpendicular to it and serves.
  if (r.SqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3::Forward(), f).Normalized();
  if (r.SqrMagnitude() < 1e-12f) r = Vector3::Right();
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // The branches pick a component that is not small, since s divides the others. A half turn about
  // y has trace -1, where this first root would be zero; the m11 branch gets s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  // b and -b are the same rotation; flipping the sign takes the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For a nearly equal pair sin(theta) is close to zero, and rounding could push d past 1, where
  // acos gives NaN, so these are blended linearly.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as one rotation, so the result is 0 to 180; the min keeps
  // rounding from handing acos more than 1.
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
      r.At(row, col) = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
  float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
  float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
  float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  if (std::fabs(w) > 1e-9f) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 m;
  // Each column is where a scaled axis lands, so scale applies first, then rotation, then
  // translation.
  Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
  m.At(0, 0) = cx.x, m.At(1, 0) = cx.y, m.At(2, 0) = cx.z;
  m.At(0, 1) = cy.x, m.At(1, 1) = cy.y, m.At(2, 1) = cy.z;
  m.At(0, 2) = cz.x, m.At(1, 2) = cz.y, m.At(2, 2) = cz.z;
  m.At(0, 3) = t.x, m.At(1, 3) = t.y, m.At(2, 3) = t.z;
  return m;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float nearPlane, float farPlane) {
  Matrix4x4 m;
  float f = 1.0f / std::tan(fovYDeg * kDegToRad * 0.5f);
  m.At(0, 0) = f / aspect;
  m.At(1, 1) = f;
  // Depth becomes -1 at the near plane and 1 at the far one, looking down -z. With planes 1 and 3
  // the two terms are -2 and -3: z = -3 gives 6 - 3 = 3, divided by w = 3.
  m.At(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  m.At(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  m.At(3, 2) = -1;
  m.At(3, 3) = 0;
  return m;
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Gauss-Jordan on a copy; the matrices here are well conditioned (TRS, projection).
  float a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = At(r, c);
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // A singular matrix yields the identity rather than an error.
    if (std::fabs(a[pivot][c]) < 1e-12f) return Matrix4x4{};
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    float inv = 1.0f / a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Copied first, because the loop overwrites a[r][c] at k = c and the later columns still
      // need its old value.
      float f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.At(r, c) = a[r][c + 4];
  return out;
}

}  // namespace engine
