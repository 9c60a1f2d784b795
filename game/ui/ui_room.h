// The room the player is in: the room's name and owner, the player count, the five player lines,
// and the play button (the owner's, once a second player is in) and the leave button.
#pragma once

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class UIRoom : public UIBaseScreen {
 public:
  static constexpr int kMaxPlayers = 5;

  engine::Handle<engine::Text> NumberOfPlayers;
  engine::Handle<engine::Text> Owner;
  std::array<engine::Handle<engine::Text>, kMaxPlayers> Players;
  engine::Handle<engine::Button> Play;
  engine::Handle<engine::Button> Leave;
  // What a player without the Play button waits for: the master, or, for a master alone in the
  // room, someone to play with. Kept true every frame while the screen is up.
  engine::Handle<engine::Text> Waiting;
  static constexpr const char* kWaitingForMaster = "Waiting for the master to start";
  static constexpr const char* kWaitingForPlayers = "Waiting for another player to join";

  UIRoom& SetNumberOfPlayersText(int numberOfPlayers);  // "3/5 PLAYERS"
  // "ROOM:<room name>\n OWNER: <owner>", the room name from the room service.
  UIRoom& SetOwnerText(const std::string& owner);
  UIRoom& SetPlayer1Text(const std::string& playerName);
  UIRoom& SetPlayer2Text(const std::string& playerName);
  UIRoom& SetPlayer3Text(const std::string& playerName);
  UIRoom& SetPlayer4Text(const std::string& playerName);
  UIRoom& SetPlayer5Text(const std::string& playerName);
  UIRoom& SetPlayButtonAction(Action action);
  UIRoom& SetLeaveButtonAction(Action action);
  UIRoom& SetPlayButtonActive(bool isOwner);

  void Update() override;

 private:
  UIRoom& SetPlayerText(int index, const std::string& playerName);
};

}  // namespace game
