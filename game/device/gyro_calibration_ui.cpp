/*
 * Ties the gyroscope rig's events to a popup: leaving the limits shows it, and returning within
 * them or recalibrating hides it. The within-limits listener is attached only after an
 * out-of-limits event and removes itself when it fires, because the rig reports one of the two on
 * every frame.
 */
#include "game/device/gyro_calibration_ui.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

void GyroCalibrationUI::Awake() {
  gyroControl = engine::FindObjectOfType<GyroControl>();
  if (!gyroControl) {
    engine::Log::Warning("GyroCalibrationUI found no GyroControl in the scene");
    return;
  }
  outOfLimitsId_ = gyroControl->OnOutOfRotLimit.AddListener([this] { OnOutOfLimits(); });
  calibratedId_ = gyroControl->OnCalibration.AddListener([this] { OnCalibrated(); });
}

void GyroCalibrationUI::OnDestroy() {
  // The rig may outlive this component; leave no handler behind that points here.
  if (GyroControl* g = gyroControl.get()) {
    g->OnOutOfRotLimit.RemoveListener(outOfLimitsId_);
    g->OnCalibration.RemoveListener(calibratedId_);
    g->OnWithinRotLimit.RemoveListener(withinLimitsId_);
  }
  withinLimitsId_ = 0;
}

void GyroCalibrationUI::ApplyCalibration() {
  if (GyroControl* g = gyroControl.get()) g->CaliberateYRot();
}

void GyroCalibrationUI::OnOutOfLimits() {
  SetPopupShown(true);
  // The out-of-limits event repeats each frame, so a nonzero id keeps a second listener from being
  // attached.
  if (withinLimitsId_ == 0) {
    if (GyroControl* g = gyroControl.get())
      withinLimitsId_ = g->OnWithinRotLimit.AddListener([this] { OnWithinLimits(); });
  }
}

void GyroCalibrationUI::OnWithinLimits() {
  if (GyroControl* g = gyroControl.get()) g->OnWithinRotLimit.RemoveListener(withinLimitsId_);
  withinLimitsId_ = 0;
  SetPopupShown(false);
}

// The within-limits listener may still be attached here; it goes when the rig next reports being
// inside.
void GyroCalibrationUI::OnCalibrated() {
  SetPopupShown(false);
}

void GyroCalibrationUI::SetPopupShown(bool shown) {
  if (engine::GameObject* p = popup.get()) p->SetActive(shown);
}

}  // namespace game
