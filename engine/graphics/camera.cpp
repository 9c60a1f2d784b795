/*
 * Maps between screen pixels, world space and the camera's own space, where z is the depth ahead.
 * Pixels are scaled to -1..1 across the screen, then by the tangent of half the vertical field of
 * view, with the aspect ratio applied to x alone. Cameras join the engine's registry when enabled
 * and leave it when disabled, and the main camera is looked for only there.
 */
#include "engine/graphics/camera.h"

#include <cmath>

#include "engine/core/engine.h"

namespace engine {

namespace {
Vector2 ScreenSize() {
  Engine* e = Engine::Current();
  Vector2 s = e ? e->screenSize() : Vector2{1280, 720};
  // The projections divide by these, so an empty screen counts as one pixel.
  if (s.x < 1) s.x = 1;
  if (s.y < 1) s.y = 1;
  return s;
}
}  // namespace

Camera* Camera::main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // The first in object order, as a search by tag through every object would find it.
  Camera* found = nullptr;
  for (Camera* c : e->Registry<Camera>().members())
    if (!c->IsBeingDestroyed() && c->CompareTag("MainCamera") &&
        (!found || ComesBeforeInObjectOrder(*c, *found)))
      found = c;
  return found;
}

void Camera::OnEnabledChanged(bool enabled) {
  if (Engine* e = Engine::Current()) {
    ComponentRegistry<Camera>& cameras = e->Registry<Camera>();
    enabled ? cameras.Join(*this) : cameras.Leave(*this);
  }
}

float Camera::TanHalfFieldOfView() const {
  // The negated == also recomputes when either side is NaN.
  if (!(fieldOfView == tanFor_)) {
    tanHalf_ = std::tan(fieldOfView * kDegToRad * 0.5f);
    tanFor_ = fieldOfView;
  }
  return tanHalf_;
}

float Camera::aspect() const {
  Vector2 s = ScreenSize();
  return s.x / s.y;
}

Ray Camera::ScreenPointToRay(Vector3 screenPixels) const {
  Vector2 s = ScreenSize();
  float tanHalf = TanHalfFieldOfView();
  float nx = 2.0f * screenPixels.x / s.x - 1.0f;
  float ny = 2.0f * screenPixels.y / s.y - 1.0f;
  Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};  // a point at depth 1
  Quaternion r = transform().rotation();
  Vector3 direction = (r * local).Normalized();
  // Uses local before normalising, so the ray starts at depth nearClipPlane, on the flat near
  // plane rather than on a sphere around the camera.
  Vector3 origin = transform().position() + r * (local * nearClipPlane);
  return Ray(origin, direction);
}

// With a 90 degree field of view on 1280x720, a point 5 up and 10 ahead has ny 0.5 and lands at y
// 540.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector2 s = ScreenSize();
  float tanHalf = TanHalfFieldOfView();
  Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  // Points behind the camera project mirrored, as the usual formula does; z tells them apart.
  float depth = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
  float nx = local.x / (depth * tanHalf * aspect());
  float ny = local.y / (depth * tanHalf);
  return {(nx + 1.0f) * 0.5f * s.x, (ny + 1.0f) * 0.5f * s.y, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPixels) const {
  Vector2 s = ScreenSize();
  float tanHalf = TanHalfFieldOfView();
  float nx = 2.0f * screenPixels.x / s.x - 1.0f;
  float ny = 2.0f * screenPixels.y / s.y - 1.0f;
  float z = screenPixels.z;
  Vector3 local{nx * tanHalf * aspect() * z, ny * tanHalf * z, z};
  return transform().position() + transform().rotation() * local;
}

// Unit scale keeps the object's own scale out of the view; the flip turns a point 5 ahead into z
// -5.
Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 flip;
  flip.At(2, 2) = -1;
  return flip * Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

}  // namespace engine
