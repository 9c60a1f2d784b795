// What the player sees and hears when one of their balls hits: the "wrong item" flash and a text
// cue for a good item smashed, a rewarded text cue once the hit table has earned one, and the
// hit marker on the prop. The ball shows them; the scene gives the cues.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class HitCues : public engine::Component {
 public:
  static inline HitCues* Instance = nullptr;

  // Whether the next hit that is not at a good item shows a rewarded cue: set by the hit table,
  // used up by the cue. Process-wide; a fresh run clears it.
  static inline bool ShowCorrectCue = false;

  // Configured. 0, 1: good-item hit; 3..: rewarded hit.
  std::vector<engine::Handle<engine::GameObject>> TextCues;

  void DisplayOnHit(engine::GameObject* target, bool isGoodItem);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
