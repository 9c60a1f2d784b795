// Where the score changes, it says so: "+1" rises from the prop a ball smashed and fades (a change
// that came from elsewhere, another player's hit, rises beside the HUD's score), and the HUD's
// score gives a short pulse.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class ScorePopups : public engine::Component {
 public:
  static inline ScorePopups* Instance = nullptr;

  // Configured: the texts the popups are shown in, reused in turn (inactive while unused).
  std::vector<engine::Handle<engine::Text>> Pool;

  static constexpr float kSeconds = 0.9f;
  static constexpr float kRise = 110.0f;  // canvas units
  static constexpr float kPulseSeconds = 0.3f;
  static constexpr float kPulse = 0.3f;  // how much bigger the HUD's score grows

  // The next change of the score comes from this world point (the smashed prop).
  static void ScoredAt(engine::Vector3 world);

  // A popup of `delta` at the screen point (pixels from the bottom left), as the score changes.
  void Show(int delta, engine::Vector2 screenPoint);
  int liveCount() const { return static_cast<int>(live_.size()); }

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  struct Live {
    engine::Handle<engine::Text> text;
    double startedAt;
    engine::Vector2 from;  // canvas units
  };
  engine::Vector2 BesideTheScore() const;
  static inline engine::Vector3 scoredAt_{};
  static inline long long scoredFrame_ = -100;
  bool seen_ = false;
  int lastScore_ = 0;
  double pulseAt_ = -1;
  std::vector<Live> live_;
};

}  // namespace game
