// Sits on every stage object and takes props back under it when they leave the belt.
#pragma once

#include "engine/core/component.h"

namespace game {

class ScenePropManager : public engine::Component {
 public:
  static inline ScenePropManager* Instance = nullptr;  // the manager that woke last

  // Makes prop a child of this object keeping its local placement; nothing else changes.
  void Adopt(engine::GameObject& prop);

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game
