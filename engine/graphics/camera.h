// A perspective camera looking along its transform's forward (+z). Screen points are in pixels
// with the origin at the bottom-left and y up, over Engine::screenSize(); their z is the depth in
// metres along the camera's forward.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/ray.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  int depth = 0;  // cameras draw in increasing depth
  // Moves only what is drawn, in the camera's own axes (metres): a screen shake. Rays, screen
  // points and everything the game works out from the camera ignore it.
  Vector3 renderOffset;

  // The enabled camera on the active object tagged "MainCamera", or null. Cameras are kept in
  // the engine's registry as they are enabled, so this walks no scene.
  static Camera* main();

  float aspect() const;  // screen width / height
  // Ray from the near plane through the pixel, direction normalised.
  Ray ScreenPointToRay(Vector3 screenPixels) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screenPixels) const;  // z: depth in front of the camera

  // Camera space looks down -z (the OpenGL habit); projection maps it to clip space.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

 protected:
  void OnEnabledChanged(bool enabled) override;

 private:
  float TanHalfFieldOfView() const;  // tan of half the vertical field of view
  // The last tangent worked out, for the field of view it was worked out for: the screen's rays
  // ask for it many times a frame, and the field of view seldom changes.
  mutable float tanFor_ = -1.0f;
  mutable float tanHalf_ = 0.0f;
};

}  // namespace engine
