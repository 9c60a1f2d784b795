// Builds the menu, room and account screens, the backdrop behind them and the AR buttons: the
// widget trees the screens expect, wired and laid out on a 1920x1080 canvas. Every screen starts
// hidden; the UI manager shows the main menu when it starts.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Button;
class Templates;
class Transform;
}  // namespace engine

namespace game {
class UIBaseScreen;
class UICreateAccount;
class UIJoinRoom;
class UILogin;
class UIMenu;
class UIRoom;
class UIRoomAuthentication;
class UISelectRegion;
}  // namespace game

namespace game::scenes {

inline constexpr const char* kRoomListRowTemplate = "RoomListRow";
// The regions the region screen offers, in the dropdown's order.
const std::vector<std::string>& RegionNames();

UIBaseScreen& BuildBackgroundPanel(engine::Transform& canvas);
UIMenu& BuildMainMenu(engine::Transform& canvas);
UIMenu& BuildLobby(engine::Transform& canvas);
UIJoinRoom& BuildJoinRoomScreen(engine::Transform& canvas);
UIRoomAuthentication& BuildCreateRoomScreen(engine::Transform& canvas);
UILogin& BuildLoginScreen(engine::Transform& canvas);
UICreateAccount& BuildCreateAccountScreen(engine::Transform& canvas);
UISelectRegion& BuildSelectRegionScreen(engine::Transform& canvas);
UIRoom& BuildInRoomScreen(engine::Transform& canvas);

// Corner buttons outside every screen.
struct ARButtons {
  engine::Button* reposition = nullptr;
  engine::Button* disableAR = nullptr;
};
ARButtons BuildARButtons(engine::Transform& canvas);
engine::Button& BuildExitMultiplayerGameButton(engine::Transform& canvas);

// One row of the room list.
void RegisterMenuTemplates(engine::Templates& templates);

}  // namespace game::scenes
