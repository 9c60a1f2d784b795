#include "game/scenes/device_scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/device/gyro_calibration_ui.h"
#include "game/device/gyro_control.h"

namespace game {

void BuildGyroRig(engine::Scene& scene, engine::Transform* parent) {
  engine::GameObject& camGyro = scene.CreateGameObject("Cam Gyro", parent);
  engine::GameObject& camTarget = scene.CreateGameObject("Cam target", &camGyro.transform());
  auto& gyroControl = camTarget.AddComponent<GyroControl>();
  gyroControl.rotLimitMin = {GyroRigLimits::kMinX, GyroRigLimits::kMinY, GyroRigLimits::kMinZ};
  gyroControl.rotLimitMax = {GyroRigLimits::kMaxX, GyroRigLimits::kMaxY, GyroRigLimits::kMaxZ};

  engine::GameObject& camera = scene.CreateGameObject("Camera", &camTarget.transform());
  // The calibrated pose leaves "Cam target" unturned, which faces straight down from "Cam Gyro";
  // the camera looks a quarter turn up from there, so a calibrated view is level.
  camera.transform().SetLocalEulerAngles({270, 0, 0});

  engine::GameObject& ui = scene.CreateGameObject("Gyro Calibration", parent);
  engine::GameObject& popup = scene.CreateGameObject("Gyro Calibration Popup", &ui.transform());
  popup.SetActive(false);
  auto& calibration = ui.AddComponent<GyroCalibrationUI>();
  calibration.popup = &popup;
}

}  // namespace game
