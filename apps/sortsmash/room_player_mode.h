// The headless room player: signs in, logs in, connects to the room service, creates or joins one
// room, plays that room's game as the autoplay bot plays, and prints one JSON line of its figures.
// The game runs on the virtual clock, paced to follow the wall clock, because the network is real.
#pragma once

#include <string>

#include "apps/sortsmash/app_options.h"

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
  // How the run ended: "EndGame" (the end-of-game screen), "ConnectionLost" (the master's heartbeat
  // stopped and the player quit to the room), "Left" (--leave-after), or "GaveUp" with `error`.
  std::string ended = "GaveUp";
  std::string error;

  std::string ToJson() const;
};

int RunRoomPlayer(const AppOptions& options);

}  // namespace app
