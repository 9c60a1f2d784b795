// The list of open rooms with a name filter: each row joins its room with an empty password. The
// list is a snapshot, rebuilt when the screen starts, when the filter is edited and when the UI
// manager opens the screen.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace game {

struct RoomListing;

class UIJoinRoom : public UIBaseScreen {
 public:
  engine::Handle<engine::GameObject> RoomListPanel;  // parent of the rows
  std::string RoomListTemplate;                      // template of one row: a button with a label
  engine::Handle<engine::InputField> Filter;
  engine::Handle<engine::Button> Back;

  // Rows for the rooms whose name contains `filter`, ignoring case; an empty filter lists all.
  void InstantiateRoomList(const std::string& filter);
  UIJoinRoom& AddActionToBackButton(Action action);
  // Asks the room service for a room named "TestRoom", then lists the rooms again.
  void TestRoomList();

  // How full a listed room is, as its row shows it: "3/5".
  static std::string PlayersText(const RoomListing& listing);
  // The rows made by the last rebuild, top first.
  int rowCount() const { return rowCount_; }

  void Start() override;

 private:
  int rowCount_ = 0;
};

}  // namespace game
