// Puts the belt on the surface the tracker found: a touch on the surface moves the marker and shows
// the preview and the play button; the button places the belt and brings in the game's screens. It
// also watches that the phone stays near the belt and can switch AR off for a fixed camera.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/task.h"

namespace engine {
class Button;
class Camera;
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace platform {
class ARSession;
}

namespace game {

class ARGamePlaneManager : public engine::Component {
 public:
  static inline ARGamePlaneManager* Instance = nullptr;

  static constexpr const char* kScanText = "Scan your environment for a game surface";
  static constexpr const char* kTouchText = "Touch the surface to select the game area";
  static constexpr const char* kPressPlayText = "Press play to start the game!";
  static constexpr float kMaxTrackingDistance = 7.5f;  // metres from the phone to the belt
  static constexpr double kTrackingCheckMs = 1000;
  static constexpr double kReadoutMs = 30;
  static constexpr engine::Vector3 kParkedPosition{0, 9000, 0};  // far above the scene
  // The belt's footprint about the marker (half its width, half its length, in metres), which
  // a touch keeps in the picture: touched too near the phone, the marker is pushed away from
  // it along the surface until the whole outline shows, kInViewMargin from the picture's edges.
  static constexpr engine::Vector2 kFootprintHalf{0.25f, 1.0f};
  static constexpr float kInViewMargin = 0.04f;  // of the picture's height
  static constexpr float kMaxPushMetres = 2.0f;

  // Where the marker goes for a touch at `touched` on the surface, facing `yaw`: the touched
  // point, or the nearest one beyond it along the phone's heading from which the whole outline
  // is in view and still on the surface.
  static engine::Vector3 SpotInView(const engine::Camera& camera, engine::Vector3 touched, float yaw);

  engine::Handle<engine::Canvas> UI;
  engine::ObjectHandle PositionSetter;
  engine::ObjectHandle MainCamera;
  engine::ObjectHandle NonARCamera;
  engine::Handle<engine::Text> PlacementText;
  engine::Handle<engine::Button> PlayButton;
  engine::Handle<engine::Image> ScanImage;
  engine::ObjectHandle ConveyorPreview;
  engine::ObjectHandle Conveyor;
  engine::ObjectHandle PlacementTextBox;
  engine::Handle<platform::ARSession> ArController;
  engine::ObjectHandle Background;
  engine::ObjectHandle CameraPositionSetter;
  int fingerID = 0;
  engine::Vector3 LastMousePosition;  // screen pixels of the last handled touch

  bool isTrackingDistance = false;
  bool hasReset = false;  // set by the first placement, which loads the game's screens
  bool AREnabled = true;

  void OnSurfaceDetected();
  void PlacementButtonOnClick();
  void ResetPlacement();
  // The tracking-distance watch: hands over to the UI manager's tracking-lost popup when the phone
  // is more than 7.5 m from the belt. Callers do not wait for it. With AR off it ends at once.
  engine::Task<> CheckTrackingDistance();
  void DisableAR();
  // Shows the phone's distance to the belt in the placement text, every 30 ms, for good.
  engine::Task<> DebugConveyorDistanceToCamera();

  // For runs that skip the scan (tests, the session-only run, the bot's direct road into a game):
  // the belt stands at `point` facing `yawDegrees` and the overlay is put away, as a confirmed
  // placement leaves them, without analytics and without loading the game's screens.
  void PlaceWithoutScanning(engine::Vector3 point, float yawDegrees = 0);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowScanning();
  void AdoptSceneOf(const ARGamePlaneManager& fresh);
  float DistanceToBelt() const;  // negative when the camera or the preview is gone
};

}  // namespace game
