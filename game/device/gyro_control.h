// Turns a camera rig with the device's gyroscope: the rig follows the attitude relative to a
// calibration taken at start, clamped to configured limits, and reports every frame whether the
// device has turned too far from the calibration. The rig: parent "Cam Gyro", this object
// "Cam target", and a child "Camera" that holds the camera.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_event.h"

namespace platform {
class Gyroscope;
}

namespace game {

class GyroControl : public engine::Component {
 public:
  GyroControl();

  void Start() override;
  void Update() override;
  void OnGUI() override;

  void CaliberateYRot();
  static engine::Quaternion GyroToSceneFrame(engine::Quaternion q);
  void ApplyRotLimits();
  static float ClampAngle(float angle, float min, float max);

  engine::Vector3 rotLimitMax;
  engine::Vector3 rotLimitMin;
  float yAngleLimtForCalibration = 60;
  bool showDebugDetailes = false;

  engine::UIEvent<> OnOutOfRotLimit;
  engine::UIEvent<> OnWithinRotLimit;
  engine::UIEvent<> OnCalibration;

  bool gyroBool = false;
  bool isCalibrated = false;
  platform::Gyroscope* gyro = nullptr;  // the engine's gyroscope; it outlives every scene
  engine::Quaternion rotFix;
  engine::Quaternion gyroOffset;

 private:
  void ApplyGyroRot();
  engine::Quaternion AttitudeInSceneFrame() const;
};

}  // namespace game
