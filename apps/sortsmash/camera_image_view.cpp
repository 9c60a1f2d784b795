/*
 * After the frame's updates, copies the AR camera image's on/off state and the simulated tracker's
 * room measurements into the renderer's scene, reaching the renderer through the current engine.
 */
#include "apps/sortsmash/camera_image_view.h"

#include "engine/core/engine.h"
#include "engine/render/render_module.h"
#include "platform/ar/ar_camera_image.h"
#include "platform/ar/ar_tracker.h"
#include "platform/ar/ar_tracker_simulated.h"

namespace app {

void ShowCameraImageIn(engine::RenderModule& render) {
  // Scenes without an AR camera (the showcase, the gyroscope rig) keep the renderer's own room.
  if (engine::FindObjectsOfType<platform::ARCameraImage>(true).empty()) return;
  render.scene().drawRoom = platform::ARCameraImage::Showing();
  // Only the simulated tracker has a room to copy. With another one installed the cast gives null
  // and fixedRoom keeps the value it had.
  if (auto* simulated = dynamic_cast<platform::SimulatedArTracker*>(&platform::DeviceArTracker())) {
    const platform::SimulatedRoom& room = simulated->room();
    render.scene().fixedRoom =
        engine::RoomLayout{room.tableTop, room.tableFootprint, room.tableHeight, room.floorCenter};
  }
}

void CameraImageView::LateUpdate() {
  engine::Engine* e = engine::Engine::Current();
  auto* render = e ? e->FindModule<engine::RenderModule>() : nullptr;
  if (render) ShowCameraImageIn(*render);
}

}  // namespace app
