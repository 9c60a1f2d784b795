// The page's input for the game in the browser: the mouse (pointer, buttons, wheel) and touches
// on the canvas, the keyboard, and the device's orientation, fed into the running engine's raw
// input queue, the two-finger gestures and the page's gyroscope reading, as the desktop window
// feeds its events. Events that come while no engine runs are dropped. Built only into the
// browser game (the desktop build has these declarations and no definitions).
#pragma once

#include <memory>
#include <string>

#include "platform/web/device_orientation.h"

namespace platform {

struct WebInputOptions {
  std::string canvas = "#canvas";  // CSS selector of the canvas the game draws on
};

// Starts listening to the page's events; a second call first stops the listeners of the first.
// Without the canvas on the page yet, only the keys and the orientation are read (logged).
void StartWebInput(const WebInputOptions& options = {});
// Stops every listener; keys and buttons still held are released into the queue.
void StopWebInput();

// The page's latest device orientation, kept from StartWebInput on (for the page's gyroscope).
std::shared_ptr<const OrientationReading> PageOrientation();

}  // namespace platform
