// The trigger volume at the belt's far end: judges every prop that rides off unsmashed, good or
// wrong, and puts it back into the current stage's pool at the end of the frame.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/session/smash_stage_type.h"

namespace game {

// Puts a prop back, frozen and switched off, into the current stage and into its pool: the good
// props' pool if it is of the stage's material, the targets' otherwise.
void ReturnToCurrentStagePool(engine::GameObject& prop);

class CheckProp : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void CheckCollectedItem(SmashStageType stageType, const std::string& collectedItemTag,
                          engine::GameObject& prop);
  engine::Routine ReturnToPool(engine::Handle<engine::GameObject> prop);
};

}  // namespace game
