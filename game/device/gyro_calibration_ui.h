// Shows the recalibration popup while the gyroscope rig has turned too far from its
// calibration, and recalibrates the rig from the popup's button.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/device/gyro_control.h"

namespace game {

class GyroCalibrationUI : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  void ApplyCalibration();  // the popup's recalibrate button

  engine::Handle<engine::GameObject> popup;
  engine::Handle<GyroControl> gyroControl;

 private:
  void OnOutOfLimits();
  void OnWithinLimits();
  void OnCalibrated();
  void SetPopupShown(bool shown);

  int outOfLimitsId_ = 0;
  int withinLimitsId_ = 0;  // 0 while not attached
  int calibratedId_ = 0;
};

}  // namespace game
