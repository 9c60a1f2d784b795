// A wrong hit (a ball into a prop of the stage's own material) flashes the screen's edges red and
// gives the view a short shake, beside the "Not that one!" cue and its buzz. The shake moves only
// what is drawn: taps, rays and the bot's aim never see it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Image;
}  // namespace engine

namespace game {

class WrongHitFlash : public engine::Component {
 public:
  static inline WrongHitFlash* Instance = nullptr;

  engine::Handle<engine::Image> Vignette;  // configured: a full-screen red edge

  static constexpr float kSeconds = 0.4f;
  static constexpr float kStrongest = 0.85f;     // the vignette's alpha as it starts
  static constexpr float kShakeMetres = 0.009f;  // the view's widest swing

  void Play();
  bool IsPlaying() const;
  // The vignette's alpha `seconds` into the flash.
  static float AlphaAt(float seconds);

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  double startedAt_ = -1;  // real time
  bool shaking_ = false;
};

}  // namespace game
