// Small vector and rotation types for transforms, physics and the camera. Distances in metres,
// angles in degrees unless a name says radians.
#pragma once

#include <cmath>

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Exact comparison, component by component; results of arithmetic may differ by rounding.
  bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }

  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // Does not check for zero; Normalized and MoveTowards test the length before they divide.
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  bool operator==(const Vector3&) const = default;

  // Saves the square root where only lengths are compared or tested against zero.
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // A length of 1e-6 or less gives the zero vector instead of a huge or NaN one, so callers that
  // need a direction must check for zero.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-6f ? *this / m : Zero();
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: Cross(Up(), Forward()) is Right(), and swapping the arguments flips the sign.
  // Parallel inputs give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // t is not clamped, unlike in the scalar Lerp below: t = 2 goes as far beyond b as b is from a.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Never overshoots: from 0 towards 10 on one axis with a step of 4 it returns 4, 8, then 10
  // exactly. A negative maxDelta moves away from the target.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    if (m <= maxDelta || m < 1e-9f) return target;
    return current + d / m * maxDelta;
  }
};
inline Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

// Unit quaternion. Euler angles follow the engine's convention: applied z, then x, then y
// (so the combined rotation is y * x * z), read back in [0, 360).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static float Angle(Quaternion a, Quaternion b);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  // Combines two rotations, with o applied first, so a * b and b * a generally differ.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Compares components, so q and -q count as different although they rotate alike; Angle gives 0
  // for such a pair.
  bool operator==(const Quaternion&) const = default;

  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const {  // inline: every rotation a transform is given passes here
    float lengthSquared = x * x + y * y + z * z + w * w;
    // Those two squared lengths are the only ones whose root rounds to exactly 1, and each part
    // over 1 is that part to the bit: most rotations are already of unit length.
    if (lengthSquared == 1.0f || lengthSquared == 0x1.000002p0f) return *this;
    float m = std::sqrt(lengthSquared);
    if (m < 1e-9f) return Identity();
    return {x / m, y / m, z / m, w / m};
  }
  Vector3 EulerAngles() const;
};

namespace detail {
// The sine and cosine of half of `degrees`, out of line: a turn by a constant angle then goes
// through the same library call as any other, where a compiler would fold it its own way.
void HalfAngleSineCosine(float degrees, float& sine, float& cosine);

// AngleAxis about the x (0), y (1) or z (2) axis, without normalising an axis that is already of
// unit length: the same floats, since the other components are zero times the sine there too.
inline Quaternion AxisTurn(float degrees, int axis) {
  float s, c;
  HalfAngleSineCosine(degrees, s, c);
  float zero = 0.0f * s;
  return {axis == 0 ? s : zero, axis == 1 ? s : zero, axis == 2 ? s : zero, c};
}

inline bool IsPlusZero(float f) {
  return f == 0.0f && !std::signbit(f);
}
}  // namespace detail

// Inline: every spinning object's frame goes through here, and its caller's floats stay in registers.
inline Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // A turn about y alone (x and z both +0), as every heading and spinner makes: the products with
  // the two identity turns keep its sine and cosine and leave its x and z +0 whatever their signs,
  // so it is taken as it stands. A zero or non-finite sine or cosine takes the products, where
  // signed zeros and NaNs decide the bits.
  if (detail::IsPlusZero(xDeg) && detail::IsPlusZero(zDeg)) {
    Quaternion t = detail::AxisTurn(yDeg, 1);
    if (t.y != 0.0f && t.w != 0.0f && std::isfinite(t.y) && std::isfinite(t.w)) return {0.0f, t.y, 0.0f, t.w};
  }
  return detail::AxisTurn(yDeg, 1) * detail::AxisTurn(xDeg, 0) * detail::AxisTurn(zDeg, 2);
}

// Column-major 4x4 matrix, used for camera projection and world matrices.
struct Matrix4x4 {
  // Columns lie one after another, so the translation sits in m[12], m[13] and m[14]. The default
  // is the identity, which TRS and Perspective rely on for the entries they leave alone.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Row comes first although storage runs by column: At(0, 3) is m[12]. Indices are not checked
  // and must be 0 to 3.
  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 Inverse() const;

  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float nearPlane, float farPlane);
};

// Expects lo <= hi. A NaN fails both tests and comes back unchanged.
inline float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
// The clamp keeps the result between the ends: Lerp(0, 10, 1.5) is 10.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

}  // namespace engine
