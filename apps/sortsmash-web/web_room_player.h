// The room player in the page: the desktop's room player (RoomPlayerRun) driven from the page's
// animation frames, over the room service's WebSocket at /rooms and the accounts' fetch on the
// page's own server. Once it has said goodbye, its JSON line goes to the console and into
// <pre id="autoplay-result">. A hidden page (another tab in front) plays on from a timer, as the
// room's other players do. Leaving the page half-way says goodbye to the room service, so the room
// sees the player go at once.
#pragma once

#include "apps/sortsmash/app_options.h"

namespace web {

// Starts the run (`options.room` set) and the page's frame loop that drives it.
void StartRoomPlayer(const app::AppOptions& options);

}  // namespace web
