// Process-wide audio switches, read by the audio module every frame (and by every Play): a master
// mute for the whole game, a listener volume and a listener pause.
#pragma once

namespace engine {

struct AudioSettings {
  static inline bool masterMute = false;
};

class AudioListener {
 public:
  static inline float volume = 1.0f;  // [0, 1]
  // While paused nothing is heard and no source's time moves on.
  static void SetPause(bool pause) { paused_ = pause; }
  static bool pause() { return paused_; }

 private:
  static inline bool paused_ = false;
};

}  // namespace engine
