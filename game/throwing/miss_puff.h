// What a ball that lands on nothing leaves: a puff of dust where it came down, a ring that
// spreads over the surface and fades, and a soft sound, so that a miss is answered as clearly as a
// hit. The puff removes itself once it has faded.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class MissPuff : public engine::Component {
 public:
  static constexpr float kSeconds = 0.6f;
  static constexpr float kLargest = 2.2f;  // the ring's scale at the end, times its mesh's size
  // A puff far from the phone is drawn larger, so that it reads as well across the room as on
  // the table: its size grows with the distance past kNearMetres, up to kMostScale times.
  static constexpr float kNearMetres = 1.5f;
  static constexpr float kMostScale = 4.0f;

  float size = 1.0f;  // times the puff's own size, set for its distance from the camera

  // A puff from the "MissPuff" template at `where`, with its sound. Null without the template.
  static engine::GameObject* ShowAt(engine::Vector3 where);
  // How many puffs were shown since the process started (for tests and the bot's report).
  static inline int shown = 0;

  void OnEnable() override;
  void Update() override;

 private:
  double startedAt_ = 0;
};

}  // namespace game
