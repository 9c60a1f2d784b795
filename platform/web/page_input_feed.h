// What the page's event handlers hand the running engine: mouse buttons and moves, the wheel,
// touches (through TouchTracker: the pointer, and the two-finger steps for TwoFingerGestures) and
// keys (with the text they type), in the game's screen pixels. It keeps what is held, so that a
// page that loses the focus, and so hears no more releases, lets it all go. Events that come
// while no engine runs are dropped. Plain code, tested on the desktop; web_input.cpp calls it.
#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "platform/web/touch_tracker.h"

namespace platform {

class PageInputFeed {
 public:
  // Each returns true when the event is the game's alone (the page does nothing else with it).
  bool MouseDown(int domButton, engine::Vector2 at);
  // Released anywhere on the page: a drag that left the canvas still ends.
  void MouseUp(int domButton, engine::Vector2 at);
  // Moves count over the canvas, or anywhere while a button is held.
  void MouseMove(engine::Vector2 at, bool overCanvas);
  // The wheel acts on what is under it: the pointer goes there first, as the desktop's has.
  bool Wheel(engine::Vector2 at, engine::Vector2 notches);
  bool TouchStart(const std::vector<TouchPoint>& changed);
  bool TouchMove(const std::vector<TouchPoint>& changed);
  bool TouchEnd(const std::vector<TouchPoint>& changed);  // touchend and touchcancel alike
  // The DOM event's key, code and modifiers. The browser keeps its own shortcuts (Control or Meta
  // with a key, the F keys); the game's keys do not also scroll the page or move its focus.
  bool KeyDown(std::string_view key, std::string_view code, bool control, bool meta, bool repeat);
  void KeyUp(std::string_view key, std::string_view code);
  // The page lost the focus: every key and button held is released.
  void LetGo();
  // Forgets what is held without releasing it (a new engine, a new page).
  void Reset();

 private:
  void Apply(const std::vector<TouchAction>& actions);

  TouchTracker touches_;
  std::set<engine::KeyCode> keysHeld_;
  std::set<int> buttonsHeld_;  // the engine's buttons
  engine::Vector2 lastPointer_;
};

}  // namespace platform
