/*
 * Each frame reads the device attitude, converts it to the scene's frame, takes off the calibrated
 * x turn, raises the out-of-limit or within-limit event and then clamps the rig. Start must have
 * found a supported gyroscope; without one the rig is not turned. Calibrating stores the current
 * attitude as the offset for later frames. Angles are degrees on a circle, so a pair of limits may
 * straddle zero.
 */
#include "game/device/gyro_control.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/value_text.h"
#include "engine/graphics/camera.h"
#include "engine/gui/gui.h"
#include "platform/gyroscope/gyroscope.h"

namespace game {

namespace {
// Brings an angle into [0, 360): -30 becomes 330 and 725 becomes 5.
float Wrap360(float v) {
  float r = v - 360.0f * std::floor(v / 360.0f);
  return r >= 360.0f ? 0.0f : r;  // a tiny negative angle rounds up to 360 in floats
}

// Shortest signed turn from `from` to `to`, in (-180, 180].
float DeltaAngle(float from, float to) {
  // From 350 to 10 this gives 20; from 10 to 350 it gives 340, which becomes -20.
  float d = Wrap360(to - from);
  return d > 180.0f ? d - 360.0f : d;
}

// How far an angle lies into its half of the circle: 200 gives 20, while 180 itself stays 180.
float Half(float v) {
  return v > 180.0f ? v - 180.0f : v;
}

// The order that makes a clamp on the circle work: v is ahead of w when it lies less than half
// a turn further on.
bool Ahead(float v, float w) {
  // 10 is ahead of 350: the sides differ and 10 < 170. An angle is not ahead of itself.
  bool sameSide = (v > 180.0f) == (w > 180.0f);
  return sameSide ? Half(v) > Half(w) : Half(v) < Half(w);
}

void DebugLabel(float top, const std::string& text) {
  engine::GUI::Label({10, top, 600, 60}, text);
}
}  // namespace

GyroControl::GyroControl() {
  OnOutOfRotLimit.AddListener([] { engine::Log::Info("Roation Out of limits, need caliberation"); });
  OnCalibration.AddListener([] { engine::Log::Info("Rotation Recalibrated"); });
}

void GyroControl::Start() {
  gyro = &platform::DeviceGyroscope();
  gyroBool = gyro->supported();
  if (!gyroBool) return;
  gyro->SetEnabled(true);
  if (engine::Transform* parent = transform().parent()) parent->SetEulerAngles({90, 180, 0});
  rotFix = {0, 0, 1, 0};
  // This raises OnCalibration too, so listeners that have joined by now hear of the first
  // calibration.
  CaliberateYRot();
}

void GyroControl::Update() {
  ApplyGyroRot();
}

void GyroControl::CaliberateYRot() {
  gyroOffset = AttitudeInSceneFrame();
  isCalibrated = true;
  OnCalibration.Invoke();
}

engine::Quaternion GyroControl::GyroToSceneFrame(engine::Quaternion q) {
  // Mirrors the rotation along z, which changes the handedness of the frame; a unit quaternion
  // stays a unit quaternion.
  return {q.x, q.y, -q.z, -q.w};
}

engine::Quaternion GyroControl::AttitudeInSceneFrame() const {
  return gyro ? GyroToSceneFrame(gyro->attitude()) : engine::Quaternion::Identity();
}

void GyroControl::ApplyGyroRot() {
  if (!gyroBool) return;
  engine::Vector3 e = AttitudeInSceneFrame().EulerAngles();
  engine::Vector3 o = gyroOffset.EulerAngles();
  // Only x is relative to the calibration; y and z follow the device's attitude directly.
  transform().SetLocalEulerAngles({e.x - o.x, e.y, e.z});

  // Measured from the raw attitude, as the clamped rig would hide how far the device has turned.
  // With the offset at 350 and the device at 55 the turn is 65, past the default limit of 60.
  float d = DeltaAngle(o.x, AttitudeInSceneFrame().EulerAngles().x);
  if (std::fabs(d) > yAngleLimtForCalibration) {
    OnOutOfRotLimit.Invoke();
  } else {
    OnWithinRotLimit.Invoke();
  }
  ApplyRotLimits();
}

void GyroControl::ApplyRotLimits() {
  engine::Vector3 e = transform().localEulerAngles();
  transform().SetLocalEulerAngles({ClampAngle(e.x, rotLimitMin.x, rotLimitMax.x),
                                   ClampAngle(e.y, rotLimitMin.y, rotLimitMax.y),
                                   ClampAngle(e.z, rotLimitMin.z, rotLimitMax.z)});
}

float GyroControl::ClampAngle(float angle, float min, float max) {
  angle = Wrap360(angle);
  min = Wrap360(min);
  max = Wrap360(max);
  // With limits -30 and 30, min wraps to 330: an angle of 10 is kept, 300 is not ahead of 330 and
  // becomes 330, and 50 passes this line but is cut to 30 by the next.
  float r = Ahead(angle, min) ? angle : min;
  return Ahead(max, r) ? r : max;
}

void GyroControl::OnGUI() {
  if (!showDebugDetailes) return;
  engine::GUI::skin().label.fontSize = 30;
  DebugLabel(10, "gyroOffset: " + engine::ToString(gyroOffset.EulerAngles()));
  if (gyroBool) DebugLabel(80, "Gyro: " + engine::ToString(AttitudeInSceneFrame().EulerAngles()));
  DebugLabel(140, "Rot: " + engine::ToString(transform().localEulerAngles()));
  if (engine::Transform* parent = transform().parent())
    DebugLabel(240, "Cam Gyro: " + engine::ToString(parent->localPosition()));
  DebugLabel(340, "Cam target: " + engine::ToString(transform().localPosition()));
  if (engine::Transform* camera = transform().Find("Camera")) {
    DebugLabel(440, "Cam : " + engine::ToString(camera->localPosition()));
    if (auto* lens = camera->gameObject().GetComponent<engine::Camera>())
      DebugLabel(540, "fov : " + engine::ToString(lens->fieldOfView));
  }
}

}  // namespace game
