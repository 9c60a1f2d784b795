/*
 * Writes the room screen's texts and wires its two buttons; callers push in names, the count and
 * whether Play shows. Update() works out the waiting line afresh from the Play button's active
 * flag and the room service, so nothing has to announce a change of master.
 */
#include "game/ui/ui_room.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/ui/screen_button.h"

namespace game {

UIRoom& UIRoom::SetNumberOfPlayersText(int numberOfPlayers) {
  if (auto* t = NumberOfPlayers.get()) t->text = std::to_string(numberOfPlayers) + "/5 PLAYERS";
  return *this;
}

UIRoom& UIRoom::SetOwnerText(const std::string& owner) {
  const std::string room = MultiplayerConnect::Instance ? MultiplayerConnect::Instance->RoomName() : "";
  if (auto* t = Owner.get()) t->text = "ROOM:" + room + "\n OWNER: " + owner;
  return *this;
}

// `index` must stay within 0 to 4; the public setters pass their own number less one, so player 5
// writes Players[4].
UIRoom& UIRoom::SetPlayerText(int index, const std::string& playerName) {
  if (auto* t = Players[index].get()) t->text = playerName;
  return *this;
}

UIRoom& UIRoom::SetPlayer1Text(const std::string& playerName) {
  return SetPlayerText(0, playerName);
}
UIRoom& UIRoom::SetPlayer2Text(const std::string& playerName) {
  return SetPlayerText(1, playerName);
}
UIRoom& UIRoom::SetPlayer3Text(const std::string& playerName) {
  return SetPlayerText(2, playerName);
}
UIRoom& UIRoom::SetPlayer4Text(const std::string& playerName) {
  return SetPlayerText(3, playerName);
}
UIRoom& UIRoom::SetPlayer5Text(const std::string& playerName) {
  return SetPlayerText(4, playerName);
}

UIRoom& UIRoom::SetPlayButtonAction(Action action) {
  AddClickAction(Play.get(), std::move(action));
  return *this;
}

UIRoom& UIRoom::SetLeaveButtonAction(Action action) {
  AddClickAction(Leave.get(), std::move(action));
  return *this;
}

UIRoom& UIRoom::SetPlayButtonActive(bool isOwner) {
  if (auto* b = Play.get()) b->gameObject().SetActive(isOwner);
  return *this;
}

// With Play hidden, a master is told to wait for another player and anyone else to wait for the
// master. A missing Play button counts as hidden, and without a room service the player counts as
// not the master.
void UIRoom::Update() {
  engine::Text* waiting = Waiting.get();
  if (!waiting) return;
  const engine::Button* play = Play.get();
  const bool canStart = play && play->gameObject().activeSelf();
  const bool master = MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
  waiting->gameObject().SetActive(!canStart);
  waiting->text = master ? kWaitingForPlayers : kWaitingForMaster;
}

}  // namespace game
