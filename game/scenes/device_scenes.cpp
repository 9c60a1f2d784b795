/*
 * Builds the gyroscope camera rig with its recalibration popup, and a separate set of decoration,
 * out of plain scene objects. The rig is a chain of three nested objects, with the gyro component
 * on the middle one and the camera innermost, so a turn of the middle one carries the camera
 * along. The popup talks back to a calibration component through its button. Both builders take a
 * parent, which lets a caller place or turn the result as a whole.
 */
#include "game/scenes/device_scenes.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/device/detect_click.h"
#include "game/device/float_cubes.h"
#include "game/device/fps_capping.h"
#include "game/device/gyro_calibration_ui.h"
#include "game/device/gyro_control.h"
#include "game/device/swap_places.h"

namespace game {

namespace {
void BuildCalibrationPopup(engine::Scene& scene) {
  using engine::UIBuilder;
  using engine::UILayout;
  // The canvas is made in the scene and not under the rig's parent, so moving or turning that
  // parent leaves the popup alone.
  engine::Canvas& canvas = UIBuilder::CreateCanvas("Gyro Calibration", 10, &scene);
  auto& calibration = canvas.gameObject().AddComponent<GyroCalibrationUI>();
  // A dark card, as the game's other dialogs, so its light text reads over whatever the camera sees.
  engine::Image& popup =
      UIBuilder::CreatePanel(canvas.transform(), "Gyro Calibration Popup",
                             UILayout::Centered({0, 0}, {900, 380}), {0.1f, 0.12f, 0.16f, 0.92f});
  engine::Text& message = UIBuilder::CreateText(
      popup.transform(), "Message",
      "You have turned too far.\nHold the phone where you want to look, then recalibrate.",
      UILayout::Centered({0, 60}, {840, 190}), 40);
  message.color = engine::Color::White();
  message.raycastTarget = false;
  engine::Button& recalibrate = UIBuilder::CreateButton(popup.transform(), "Recalibrate", "Recalibrate",
                                                        UILayout::Centered({0, -115}, {360, 100}));
  // The button keeps a handle instead of a reference, so a click that finds the component gone
  // does nothing.
  engine::Handle<GyroCalibrationUI> target(calibration);
  recalibrate.onClick.AddListener([target] {
    if (GyroCalibrationUI* c = target.get()) c->ApplyCalibration();
  });
  // Only the popup is hidden. The calibration component sits on the canvas above it, which stays
  // active, and it holds the popup pointer set below.
  popup.gameObject().SetActive(false);
  calibration.popup = &popup.gameObject();
}
}  // namespace

// The camera gets no tag here: a scene that shows this view alone has to tag it "MainCamera"
// itself, as the gyro rig scene does.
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
  camera.AddComponent<engine::Camera>();

  BuildCalibrationPopup(scene);
}

void BuildAmbientDecor(engine::Scene& scene, engine::Transform* parent) {
  scene.CreateGameObject("Frame Rate Cap", parent).AddComponent<FPSCapping>();

  engine::GameObject& cubes = scene.CreateGameObject("Floating Cubes", parent);
  const engine::Color colours[] = {{0.2f, 0.7f, 0.3f, 1}, {0.9f, 0.6f, 0.1f, 1}, {0.2f, 0.5f, 0.9f, 1}};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& cube = scene.CreateGameObject("Cube " + std::to_string(i + 1), &cubes.transform());
    // The cubes stand at x = -1.5, 0 and 1.5.
    cube.transform().SetLocalPosition({-1.5f + 1.5f * i, 1.0f, 3.0f});
    cube.transform().SetLocalScale({0.4f, 0.4f, 0.4f});
    cube.AddComponent<engine::MeshRenderer>("Box").material().color = colours[i];
    cube.AddComponent<FloatCubes>();
    cube.AddComponent<detectClick>();
  }

  // The gyro rig scene finds this object by its name to move and shrink the whole row, so a rename
  // must be made there too.
  engine::GameObject& props = scene.CreateGameObject("Shuffled Props", parent);
  props.transform().SetLocalPosition({0, 0, 5});
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& prop = scene.CreateGameObject("Prop " + std::to_string(i + 1), &props.transform());
    // Four props, one unit apart, centred on the parent: x = -1.5, -0.5, 0.5 and 1.5.
    prop.transform().SetLocalPosition({-1.5f + 1.0f * i, 0.25f, 0});
    prop.transform().SetLocalScale({0.3f, 0.5f, 0.3f});
    // There are three colours for four props, so the index wraps and the last prop repeats the
    // first one's colour.
    prop.AddComponent<engine::MeshRenderer>("Box").material().color = colours[i % 3];
  }
  props.AddComponent<swapPlaces>();
}

}  // namespace game
