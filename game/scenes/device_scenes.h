// Scene pieces for the device behaviours: the gyroscope camera rig with its recalibration popup.
#pragma once

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace game {

// Limits of the rig's local rotation: a quarter turn either way in pitch, a third in yaw, and a
// little roll, so that a player can look around without the view tipping over.
struct GyroRigLimits {
  static constexpr float kMinX = 300, kMaxX = 60;
  static constexpr float kMinY = 300, kMaxY = 60;
  static constexpr float kMinZ = 330, kMaxZ = 30;
};

// Builds "Cam Gyro" / "Cam target" (GyroControl) / "Camera", under parent when given, and a
// canvas "Gyro Calibration" (GyroCalibrationUI) whose hidden popup has a "Recalibrate" button.
void BuildGyroRig(engine::Scene& scene, engine::Transform* parent = nullptr);

// Decoration for a menu backdrop, under parent when given: "Floating Cubes" (three FloatCubes
// boxes that can be clicked, detectClick), "Shuffled Props" (swapPlaces over four boxes in a row)
// and "Frame Rate Cap" (FPSCapping).
void BuildAmbientDecor(engine::Scene& scene, engine::Transform* parent = nullptr);

}  // namespace game
