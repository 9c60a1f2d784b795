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
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace game {

class ARGamePlaneManager : public engine::Component {
 public:
  static inline ARGamePlaneManager* Instance = nullptr;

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
  engine::ObjectHandle Background;
  engine::ObjectHandle CameraPositionSetter;
  int fingerID = 0;

  bool isTrackingDistance = false;
  bool AREnabled = true;

  void OnSurfaceDetected();
  void PlacementButtonOnClick();
  void ResetPlacement();
  // The tracking-distance watch: hands over to the UI manager's tracking-lost popup when the phone
  // is more than 7.5 m from the belt. Callers do not wait for it.
  engine::Task<> CheckTrackingDistance();
  void DisableAR();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
