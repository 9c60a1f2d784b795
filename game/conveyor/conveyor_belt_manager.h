// The placed belt's shared anchor: the spawn points where props enter the belt and the container
// under which they ride it. Outlives every game scene. The placement hooks do nothing.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class ConveyorBeltManager : public engine::Component {
 public:
  static inline ConveyorBeltManager* Instance = nullptr;  // the last one to wake

  std::vector<engine::Handle<engine::GameObject>> GeneratePoints;
  engine::Handle<engine::GameObject> PropsOnBelt;  // its transform is the riding props' parent

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void ConveyorDragStarted() {}
  void ConveyorDragEnded() {}
  void EnableDrag() {}
  void EnableMoveSides() {}
  void EnableMoveUpDown() {}
  void EnableScale() {}
  void EnableRotation() {}
  void ConveyorScaling() {}
  void DisableExteriorCollider() {}
  void DisableGesturesForConveyor() {}
};

}  // namespace game
