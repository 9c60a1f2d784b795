// The headless room player: signs in, logs in, connects to the room service, creates or joins one
// room, plays that room's game as the autoplay bot plays, and prints one JSON line of its figures.
// The game runs on the virtual clock, paced to follow the wall clock, because the network is real.
// In a window (--window or --screenshot) it plays the same way and the window shows it; a screenshot
// is taken after --frames frames or in the first frame in which --screenshot-when holds.
#pragma once

#include <string>
#include <vector>

#include "apps/sortsmash/app_options.h"

namespace engine {
class Engine;
}

namespace app {

struct RoomPlayerResult {
  std::string room;
  int actor = 0;
  bool master = false;  // this client is the room's master client at the end
  int score = 0;
  int stages = 0;  // stage summaries seen
  int throws = 0;
  int hits = 0;
  int callsSent = 0;
  int callsReceived = 0;
  int rejected = 0;
  double gameSeconds = 0;
  int games = 0;                  // room games played to their end, or to the run's end
  std::vector<int> throwsByGame;  // this player's throws in each of them
  // How the run ended: "EndGame" (the end-of-game screen), "ConnectionLost" (the master's heartbeat
  // stopped and the player quit to the room), "Left" (--leave-after), "Screenshot" (a window's
  // picture is saved), "ServerGone" (the room service went away) or "GaveUp" with `error`.
  std::string ended = "GaveUp";
  std::string error;

  std::string ToJson() const;
};

// What a window adds to the room player's frames.
class RoomPlayerWindow {
 public:
  virtual ~RoomPlayerWindow() = default;
  // Before each frame: the window's events. False once the player has closed the window.
  virtual bool BeforeFrame() = 0;
  // Where the run stands towards --screenshot-when: `soon` while the moment may come within a few
  // frames (so that the window draws them), `now` while it holds.
  struct PictureCue {
    bool soon = false;
    bool now = false;
  };
  // After each frame. Returns true once the screenshot is saved, which ends the run; `error` says
  // why it could not be saved.
  virtual bool AfterFrame(PictureCue cue, std::string& error) = 0;
};

// Headless, on an engine of its own.
int RunRoomPlayer(const AppOptions& options);
// On `engine`, made by the caller with a virtual clock; `window` may be null.
int RunRoomPlayer(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window);

}  // namespace app
