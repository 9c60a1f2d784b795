// Hands the moment a surface is found over to the guided placement, and puts its panels away when
// the tutorial's last step is confirmed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class ARUIController : public engine::Component {
 public:
  static inline ARUIController* Instance = nullptr;

  engine::Handle<engine::GameObject> PlacementText;   // the step's instructions, once a surface is found
  engine::Handle<engine::GameObject> TextPanel;       // shown until a surface is found
  engine::Handle<engine::GameObject> PlacementPanel;  // the tutorial's steps

  void OnSurfaceDetected();
  void OnPlaceButtonClicked();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game
