/*
 * Builds the list of joinable rooms from what MultiplayerConnect holds at that moment. Start hooks
 * the filter field and makes the first list; each rebuild destroys the old rows, then makes one
 * from the template for every room that passes the filter. A click on a row hands the room's name
 * to the UI manager's DoJoinRoom and leaves this screen.
 */
#include "game/ui/ui_join_room.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/ui/screen_button.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

std::string Lower(std::string s) {
  // tolower is defined only for unsigned char values and EOF, so the bytes are taken as unsigned
  // char; a negative char would be out of its range.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A row's players, as "3/5", and its lock when the room has a password, where the row has them.
void ShowHowFull(engine::GameObject& row, const RoomListing& listing) {
  for (engine::Transform* child : row.transform().children()) {
    engine::GameObject& part = child->gameObject();
    if (part.name == "Players")
      if (auto* text = part.GetComponent<engine::Text>()) text->text = UIJoinRoom::PlayersText(listing);
    if (part.name == "Lock") part.SetActive(listing.hasPassword);
  }
}

}  // namespace

std::string UIJoinRoom::PlayersText(const RoomListing& listing) {
  // A maximum of 0 or less drops the second half: 3 players with a maximum of 0 give "3", not
  // "3/0".
  return listing.maxPlayers > 0
             ? std::to_string(listing.playerCount) + "/" + std::to_string(listing.maxPlayers)
             : std::to_string(listing.playerCount);
}

void UIJoinRoom::Start() {
  if (auto* field = Filter.get())
    field->onEndEdit.AddListener([self = engine::Handle<UIJoinRoom>(this)](const std::string& text) {
      if (self) self->InstantiateRoomList(text);
    });
  InstantiateRoomList("");
}

void UIJoinRoom::InstantiateRoomList(const std::string& filter) {
  engine::GameObject* panel = RoomListPanel.get();
  if (!panel) return;
  // The old rows go before the checks below, so without a room service or a row template the list
  // ends up empty rather than stale.
  for (engine::Transform* row : panel->transform().children()) engine::Destroy(&row->gameObject());
  rowCount_ = 0;
  if (!MultiplayerConnect::Instance) return;
  const engine::Template* row = engine::Engine::Current()->templates().Find(RoomListTemplate);
  if (!row) return;
  const std::string wanted = Lower(filter);
  for (const RoomListing& listing : MultiplayerConnect::Instance->RoomList()) {
    const std::string& room = listing.name;
    if (Lower(room).find(wanted) == std::string::npos) continue;
    engine::GameObject& made = engine::Instantiate(*row, &panel->transform());
    if (auto* label = made.GetComponentInChildren<engine::Text>(true); label && !room.empty())
      label->text = room;
    ShowHowFull(made, listing);
    made.transform().SetLocalScale({1, 1, 1});
    // Rows stack downwards from the top, a little apart, each as tall as the template makes it.
    if (auto* rect = made.GetComponent<engine::RectTransform>())
      rect->anchoredPosition.y -= static_cast<float>(rowCount_) * rect->sizeDelta.y * 1.15f;
    made.SetActive(true);
    ++rowCount_;
    // The capture copies the name, because `room` refers to a list entry and the click comes long
    // after this loop.
    AddClickAction(made.GetComponent<engine::Button>(), [room] {
      UIManager* ui = UIManager::Instance;
      if (!ui) return;
      ui->DoJoinRoom(room, "");
      // Leave touches only the room list, so a screen the join has already put up stays.
      ui->Router().Leave(Screen::JoinRoom);
    });
  }
}

UIJoinRoom& UIJoinRoom::AddActionToBackButton(Action action) {
  AddClickAction(Back.get(), std::move(action));
  return *this;
}

void UIJoinRoom::TestRoomList() {
  if (MultiplayerConnect::Instance)
    MultiplayerConnect::Instance->CreateNewRoom("TestRoom", "", nullptr, nullptr);
  InstantiateRoomList("");
}

}  // namespace game
