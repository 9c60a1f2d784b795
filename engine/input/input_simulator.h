// Drives Input from tests, through the same raw queue the desktop window feeds. Events given
// between frames are seen in the next frame's input step.
#pragma once

#include <string_view>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace engine {

class InputSimulator {
 public:
  InputSimulator();  // needs a running engine; makes its input module if there is none

  void Press(Vector2 position, int button = 0);
  void Move(Vector2 position);
  void Release(int button = 0);  // at the last position given
  // Pressed in the next frame, released in the one after.
  void Tap(Vector2 position, int button = 0);
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  void TapKey(KeyCode key);     // down in the next frame, up in the one after
  void RepeatKey(KeyCode key);  // an auto-repeat of a held key
  void Type(std::string_view utf8);
  void Scroll(Vector2 delta);

  Vector2 position() const { return position_; }

 private:
  Vector2 position_;
};

}  // namespace engine
