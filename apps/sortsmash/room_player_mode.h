// The headless room player: signs in, logs in, connects to the room service, creates or joins one
// room, plays that room's game as the autoplay bot plays, and prints one JSON line of its figures.
// The game runs on the virtual clock, paced to follow the wall clock, because the network is real
// (RoomPlayerRun; this loop sleeps between its frames). In a window (--window or --screenshot) it
// plays the same way and the window shows it; a screenshot is taken after --frames frames or in the
// first frame in which --screenshot-when holds.
#pragma once

#include "apps/sortsmash/app_options.h"
#include "apps/sortsmash/room_player_run.h"

namespace engine {
class Engine;
}

namespace app {

// Headless, on an engine of its own.
int RunRoomPlayer(const AppOptions& options);
// On `engine`, made by the caller with a virtual clock; `window` may be null.
int RunRoomPlayer(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window);

}  // namespace app
