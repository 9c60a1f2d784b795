// Switches the picture that shows the player where to touch: off from the start, on when play starts.
#pragma once

#include "engine/core/component.h"

namespace game {

class InputImageHandler : public engine::Component {
 public:
  static inline InputImageHandler* Instance = nullptr;  // set when it starts, not when it wakes

  engine::Handle<engine::GameObject> InputImage;

  void Start() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void TurnInputImageOn();
  void TurnInputImageOff();
};

}  // namespace game
