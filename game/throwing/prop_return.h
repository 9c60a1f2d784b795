// A prop smashed in a single-player game goes back to the spawner's pool 0.8 s after its hit, in
// the current stage's prop parent, whole again and switched off, unless the belt's end took it
// back and the spawner drew it again meanwhile.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class PropReturn : public engine::Component {
 public:
  static inline PropReturn* Instance = nullptr;

  static constexpr double kDelay = 0.8;  // seconds

  // Puts `prop` back into the Targets pool (`isTarget`) or the NonTargets pool kDelay from now;
  // a prop already on its way back is left to that return.
  void ReturnLater(engine::GameObject* prop, bool isTarget);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Return(engine::Handle<engine::GameObject> prop, bool isTarget, int spawnsAtHit);
  std::vector<engine::Handle<engine::GameObject>> returning_;
};

}  // namespace game
