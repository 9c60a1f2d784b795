// What the game reads of the pointer, touches and keys this frame (sampled in frame step 2).
// Positions are screen pixels with the origin at the bottom-left, y up, as camera and renderer use.
// With no engine running every query reads as nothing pressed.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class Input {
 public:
  // button: 0 left, 1 right, 2 middle.
  static bool GetMouseButtonDown(int button);  // pressed this frame
  static bool GetMouseButton(int button);      // held (true in the frame it was pressed too)
  static bool GetMouseButtonUp(int button);    // released this frame
  static Vector3 mousePosition();              // z is 0
  static Vector2 mouseScrollDelta();           // wheel notches this frame

  // On desktop the left button is finger 0: Began in its press frame, Moved or Stationary while
  // held, Ended in its release frame (still counted in that frame).
  static int touchCount();
  static Touch GetTouch(int index);  // index out of range: logs an error, returns a default touch
  static bool touchSupported() { return false; }

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Pressed this frame, or repeated by the system while held (for editing keys).
  static bool GetKeyDownOrRepeat(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static const std::string& inputString();  // UTF-8 text typed this frame

  // For the rest of this frame everything reads as released and nothing pressed or typed; the
  // next frame samples normally (a button still held reads as held, not as pressed again).
  static void ResetInputAxes();
};

}  // namespace engine
