// The game drawn on the page's canvas, one frame per animation frame of the browser: the game as a
// player meets it (the safety warning, the scan of the simulated room, the belt's placement, the
// menus and the game), or the autoplay bot drawn as it plays. The page's input backends reach the
// canvas and its sizes through PageWindow().
#pragma once

#include <functional>
#include <string>

#include "apps/sortsmash/app_options.h"

namespace engine {
class WebWindow;
}

namespace app {

// The page's canvas, as the page's CSS and the html5 callbacks name it.
inline constexpr const char* kCanvasTarget = "#canvas";

// What the page shows in its status line and its result (<pre id="autoplay-result">).
using PageReport = std::function<void(const std::string& status, const std::string& line)>;

struct WebDrawOptions {
  // Stop once this many frames have run (0: never), leaving the last frame on the canvas; the
  // bot's figures so far are the line. The game then runs on the virtual clock, as the desktop's
  // --screenshot --frames does.
  long long stopAtFrame = 0;
  // > 0: step and draw this many frames, one per animation frame on the virtual clock, time each
  // and report their times as the line.
  int benchFrames = 0;
};

// The game from its front door, on the wall clock (on the virtual clock for a bench). Returns false
// with `error` when the canvas has no WebGL2 or the game's first scene does not load.
bool StartWebGame(const AppOptions& options, const WebDrawOptions& draw, PageReport report,
                  std::string& error);

// The autoplay bot as `?autoplay=1` plays it (the same frames, the same line at the same canvas
// size), drawing the last of the frames each animation frame runs.
bool StartDrawnAutoplay(const AppOptions& options, const WebDrawOptions& draw, PageReport report,
                        std::string& error);

// The page's window once one of the above has opened it, else null.
engine::WebWindow* PageWindow();

}  // namespace app
