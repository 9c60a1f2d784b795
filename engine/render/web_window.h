// The browser's window: a WebGL2 context on the page's canvas, whose backing store follows the
// size the page gives the canvas (CSS pixels) times the screen's density (devicePixelRatio), so
// the picture is sharp on a high-density screen and never stretched; also in and out of
// fullscreen (F11, or a request from the game). The browser presents each frame when its
// animation-frame callback returns, so there is no swap. Input is not read here: the page's input
// backends listen on target() and turn positions into the engine's with ToScreen.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

class WebWindow {
 public:
  // Makes a WebGL2 context on the canvas `target` (a CSS selector such as "#canvas") current. On
  // failure returns null and says why in `error`.
  static std::unique_ptr<WebWindow> Open(const std::string& target, std::string& error);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Brings the backing store to the canvas's CSS size times devicePixelRatio; call before each
  // frame. Returns true when the size changed.
  bool FollowPage();
  const std::string& target() const { return target_; }
  Vector2 drawableSize() const { return drawable_; }  // device pixels of the backing store
  Vector2 cssSize() const { return css_; }            // CSS pixels the canvas covers
  float pixelsPerPoint() const;                       // device pixels per CSS pixel
  // A point in CSS pixels from the canvas's top-left corner as the engine's screen point: device
  // pixels from the bottom-left.
  Vector2 ToScreen(float cssX, float cssY) const;

  // Fullscreen of the canvas; the browser grants it only within a moment of a tap or a key.
  // Leaving it (Esc, or the browser's own way) needs nothing from the game: FollowPage sees the
  // canvas's new size.
  void RequestFullscreen();
  void ExitFullscreen();
  bool fullscreen() const;
  void ToggleFullscreen();

  // The browser took the context away (a phone short of memory, a GPU reset): nothing is drawn
  // from then on, and the page has to be loaded again.
  bool contextLost() const;

  std::string glRenderer() const;

 private:
  WebWindow() = default;

  std::string target_;
  int context_ = 0;
  Vector2 drawable_{1, 1};
  Vector2 css_{1, 1};
};

}  // namespace engine
