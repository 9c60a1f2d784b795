// A burst of particles as the renderer will draw it. Only its timing is simulated: Play starts it
// at the current game time and it plays for `duration` seconds, or until Stop when it loops.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  float duration = 1.0f;  // game seconds
  bool loop = false;
  bool playOnAwake = false;
  Color startColor = Color::White();

  void Play();
  void Stop();
  bool isPlaying() const;
  float time() const;  // seconds since Play, 0 when not playing

  void Awake() override;
  void OnDisable() override;

 private:
  bool playing_ = false;
  double startTime_ = 0;
};

}  // namespace engine
