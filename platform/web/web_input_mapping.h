// How the browser's pointer, wheel and key events read as the engine's input: plain functions,
// built on the desktop too so that its tests cover them; web_input.cpp calls them from the page's
// event handlers.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace platform {

// The canvas as the page lays it out: its box in CSS pixels and its drawing buffer in pixels (the
// game's screen). A canvas kept sharp has a buffer of its CSS size times the device pixel ratio.
struct CanvasGeometry {
  float cssWidth = 0;
  float cssHeight = 0;
  float pixelWidth = 0;
  float pixelHeight = 0;
  float devicePixelRatio = 1;
};

// Game pixels per CSS pixel across and down, and the buffer's height in game pixels. The buffer's
// own size gives the scale; a canvas not laid out yet (no CSS box or no buffer) falls back on the
// device pixel ratio.
struct CanvasScale {
  float x = 1;
  float y = 1;
  float height = 0;
};
CanvasScale ScaleOf(const CanvasGeometry& canvas);

// A point in CSS pixels from the canvas's top-left corner as the game's screen pixels, origin at
// the bottom-left, y up. The buffer's own size gives the scale; a canvas not laid out yet (no CSS
// box or no buffer) falls back on the device pixel ratio.
engine::Vector2 CanvasToGamePixels(float cssX, float cssY, const CanvasGeometry& canvas);

// The engine's mouse button for a DOM MouseEvent.button (0 main, 1 middle, 2 secondary); -1 for the
// others (back, forward), which the game does not read.
int MouseButtonFromDom(int domButton);

// The engine's key for a DOM KeyboardEvent: letters follow the layout (`key`, as the desktop's
// key codes do), the rest the key's place (`code`), so that Shift+, still reads as the comma key.
// KeyCode::None for a key the game does not read.
engine::KeyCode KeyFromDom(std::string_view key, std::string_view code);

// The text a key press types (one character, UTF-8), or "" for a named key (Enter, ArrowUp) or a
// shortcut (held Control or Meta).
std::string TypedText(std::string_view key, bool control, bool meta);

// The DOM WheelEvent's deltaMode values.
enum class WheelDeltaMode { Pixel = 0, Line = 1, Page = 2 };
// Browsers report a mouse wheel's notch as this much.
inline constexpr double kWheelPixelsPerNotch = 100.0;
inline constexpr double kWheelLinesPerNotch = 3.0;
// A DOM WheelEvent's deltas as the engine's wheel notches: y > 0 away from the player (the DOM's
// deltaY > 0 is towards). With Shift held the browser turns a vertical wheel sideways; the desktop
// reads Shift+wheel as the same vertical wheel, so a sideways-only delta counts as vertical then.
engine::Vector2 WheelNotches(double deltaX, double deltaY, int deltaMode, bool shift);

}  // namespace platform
