// The tracking controller in the AR scene. Every frame, unless paused, it lets the tracker look
// through the tracked camera; each surface found gets a collider on the "Surface Detector Plane"
// object (which takes no ray hit before that) and a dotted outline that shows the player where it
// is, while some ShowSurfaceOutlines in the scene is active. The first surface ready is announced
// through onSurfaceReady. While something covers the picture (a dialog the player is reading), the
// tracker goes on looking but what it finds is held back until the picture has been clear for
// kSecondsScanShown, so that the player sees the scan at work before the surface is announced.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_event.h"
#include "platform/ar/ar_tracker.h"

namespace engine {
class Camera;
}

namespace platform {

class ARSession : public engine::Component {
 public:
  static constexpr const char* kSurfacePlaneName = "Surface Detector Plane";
  static constexpr float kPlaneThickness = 0.02f;  // metres, below the surface's top

  engine::Handle<engine::Camera> TrackedCamera;
  engine::Handle<engine::GameObject> SurfacePlane;
  engine::UIEvent<> onSurfaceReady;
  static constexpr double kSecondsScanShown = 0.75;

  // Something comes over the picture, or goes; each cover is lifted once.
  void CoverPicture();
  void UncoverPicture();
  bool pictureCovered() const { return covers_ > 0; }

  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  bool paused() const { return paused_; }
  const std::vector<ArSurface>& surfaces() const { return surfaces_; }
  bool outlinesShown() const { return outlineViewers_ > 0; }

  // The scene's surface object: a root named kSurfacePlaneName, without a collider yet.
  static engine::GameObject& CreateSurfacePlane(engine::Transform* parent = nullptr);

  void Awake() override;
  void Update() override;

 private:
  friend class ShowSurfaceOutlines;
  void AddSurface(const ArSurface& surface);
  void ChangeOutlineViewers(int by);

  bool paused_ = false;
  int covers_ = 0;
  double clearSeconds_ = kSecondsScanShown;  // since the picture was last covered
  std::vector<ArSurface> heldBack_;          // found while the scan could not be seen
  std::vector<ArSurface> surfaces_;
  std::vector<engine::Handle<engine::GameObject>> outlines_;
  int outlineViewers_ = 0;
};

// Shows the found surfaces' outlines while its object is active: put it on what the player
// places the belt with, so that the dots go once the belt stands.
class ShowSurfaceOutlines : public engine::Component {
 public:
  engine::Handle<ARSession> Session;

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Handle<ARSession> counted_;  // the session this one counts itself in, while enabled
};

}  // namespace platform
