// What the room flows show that the network session has to reach: installed by the UI manager
// beside its eight callbacks. A hook left empty is skipped with a log line, and the step falls
// back to what keeps the player moving (the join's error callback, a wait for the heartbeat).
#pragma once

#include <functional>
#include <string>

#include "engine/core/task.h"

namespace game {

struct MultiplayerScreens {
  std::function<void()> HideLobbyScreen;
  std::function<void()> HideJoinRoomScreen;
  // A password has been tried for the current join.
  std::function<bool()> HasAlreadyTriedToJoinRoom;
  std::function<void()> ClearHasAlreadyTriedToJoinRoom;
  // Asks for the room's password and joins again with what the player types.
  std::function<void(const std::string& roomName)> DoGetPass;
  // The connection-lost dialog: pauses the game and completes when the master's heartbeat is back
  // (or when the game is gone: IsInGame() false).
  std::function<engine::Task<>()> ShowConnectionLost;
  std::function<void(int stageType)> ShowInitialPopup;   // "StartGameRPC"
  std::function<void(int stageType)> ShowPreStagePopup;  // "LoadNextStageRPC"
  // The room service said it is going away (it is being stopped or restarted): the player is told
  // so in these words, outside a game at once, in a game through the connection-lost dialog.
  std::function<void(const std::string& message)> ShowServerGoingAway;
  // The room's master is now this player: the room card names it as the owner.
  std::function<void(const std::string& owner)> ShowRoomOwner;
};

}  // namespace game
