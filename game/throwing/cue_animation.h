// A cue's short animation: from the moment the cue is shown it rises and grows for `duration`
// game seconds, then tells the cue's VisualCueAnimEnded that it has ended.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class CueAnimation : public engine::Component {
 public:
  float duration = 1.0f;  // game seconds
  float rise = 40.0f;     // canvas units over the animation
  float growth = 0.3f;    // scale added over the animation

  void OnEnable() override;

 private:
  engine::Routine Play();
  void Place(engine::Vector3 position, engine::Vector3 scale);
  engine::Vector3 baseScale_{1, 1, 1};
  engine::Vector3 basePosition_;
  bool captured_ = false;
};

}  // namespace game
