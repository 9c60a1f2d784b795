/*
 * Builds the menu, account and room screens in code, along with the AR buttons, the exit button
 * and the template for a row in the room list. Small helpers fix the common look, and the builders
 * combine them: create a root or card, add the screen component to it, then store the child
 * controls in that component's fields. Most builders finish by hiding the screen and returning it,
 * so that the caller can keep a handle and show it later. Positions are in canvas units, with y
 * growing upwards, and are mostly measured from the parent's centre.
 */
#include "game/scenes/menu_screens_builder.h"

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/multiplayer/player_names_panel.h"
#include "game/ui/ui_base_screen.h"
#include "game/ui/ui_create_account.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_room.h"
#include "game/ui/ui_room_authentication.h"
#include "game/ui/ui_select_region.h"

namespace game::scenes {

namespace {

using engine::UIBuilder;
using engine::UILayout;
using engine::Vector2;

const engine::Color kCardColor{0.1f, 0.12f, 0.16f, 0.94f};
// Marks the button that starts a game, both in the main menu and in a room.
const engine::Color kPlayColor{0.35f, 0.85f, 0.45f, 1};
const engine::Color kTitleColor{1, 0.85f, 0.2f, 1};
// The default for MenuButton; callers pass another size for the Back buttons and wherever two
// buttons share a row.
constexpr Vector2 kButtonSize{640, 120};
constexpr int kButtonFont = 50;
constexpr int kBodyFont = 44;

// Anchored to one corner or edge point of the parent, with the pivot at the same point.
UILayout At(Vector2 anchor, Vector2 position, Vector2 size) {
  // The first three values are both anchors and the pivot, so the position is the offset of the
  // element's own corner from the parent's. At({1, 1}, {-40, -40}, {150, 150}) leaves 40 units
  // between the button and the top and right edges.
  return {anchor, anchor, anchor, position, size};
}

engine::Text& Label(engine::Transform& parent, const char* name, const char* text, const UILayout& layout,
                    int size) {
  engine::Text& t = UIBuilder::CreateText(parent, name, text, layout, size);
  // Text must not catch taps meant for a control that it overlaps.
  t.raycastTarget = false;
  t.color = engine::Color::White();
  return t;
}

// The y is the offset from the parent's centre, so it has to be chosen to suit the height of the
// card.
engine::Text& Title(engine::Transform& parent, const char* text, float y) {
  engine::Text& t = Label(parent, "Title", text, UILayout::Centered({0, y}, {1100, 100}), 72);
  t.bold = true;
  return t;
}

engine::Button& MenuButton(engine::Transform& parent, const char* name, const char* caption, Vector2 position,
                           Vector2 size = kButtonSize) {
  engine::Button& b = UIBuilder::CreateButton(parent, name, caption, UILayout::Centered(position, size));
  // The caption is tested because a button may have none; the button is then returned with its
  // font untouched.
  if (engine::Text* text = b.caption()) text->fontSize = kButtonFont;
  return b;
}

engine::InputField& Field(engine::Transform& parent, const char* name, const char* placeholder, float y) {
  engine::InputField& f =
      UIBuilder::CreateInputField(parent, name, placeholder, UILayout::Centered({0, y}, {800, 100}));
  // The true argument includes inactive children in the search, so the text is found even if its
  // object is switched off.
  if (engine::Text* text = f.GetComponentInChildren<engine::Text>(true)) text->fontSize = kBodyFont;
  return f;
}

// A dark card in the middle of the screen: the body of the forms and lists.
template <class Screen>
Screen& Card(engine::Transform& canvas, const char* name, Vector2 size) {
  // The screen component goes on the panel's own object, so the screen's transform is the card
  // itself and its children are laid out from the card's centre.
  engine::Image& card = UIBuilder::CreatePanel(canvas, name, UILayout::Centered({0, 0}, size), kCardColor);
  return card.gameObject().AddComponent<Screen>();
}

// Passes the same reference through, which lets a builder end with a single return statement. It
// comes last, once the child controls are in place.
template <class Screen>
Screen& Hidden(Screen& screen) {
  screen.Hide();
  return screen;
}

}  // namespace

// The list is created on the first call and lives until the program ends, so the returned
// reference stays valid. The UI manager and the region dropdown both read it, which keeps their
// order the same: index 3 is "eu" in both.
const std::vector<std::string>& RegionNames() {
  static const std::vector<std::string> names = {"asia", "au", "cae", "eu", "in", "jp", "ru", "sa", "us"};
  return names;
}

// Unlike the card screens, this one is returned without being hidden. Its fill is 60 percent
// opaque, so what lies behind it shows through dimmed.
UIBaseScreen& BuildBackgroundPanel(engine::Transform& canvas) {
  engine::Image& panel =
      UIBuilder::CreatePanel(canvas, "BackgroundPanel", UILayout::Fill(), {0.03f, 0.06f, 0.08f, 0.6f});
  return panel.gameObject().AddComponent<UIBaseScreen>();
}

// The buttons take their object names from UIManager's constants instead of local literals, so
// both sides share one spelling.
UIMenu& BuildMainMenu(engine::Transform& canvas) {
  engine::RectTransform& root = UIBuilder::CreateRect(canvas, "MainMenu", UILayout::Fill());
  engine::Transform& t = root.transform();
  UIMenu& menu = root.gameObject().AddComponent<UIMenu>();
  engine::Text& title = Label(t, "Title", "SortSmash", UILayout::Centered({0, 360}, {1400, 170}), 150);
  title.bold = true;
  title.color = kTitleColor;
  menu.Description = Label(t, "Description", "Let the stage's material ride the belt. Smash the rest!",
                           UILayout::Centered({0, 240}, {1600, 80}), 50);
  // Play is 140 high and centred at 90, so it reaches down to 20. The next button is 120 high and
  // centred at -70, so its top is at -10, which leaves a gap of 30. A change of height or position
  // has to be checked against the neighbour.
  engine::Button& play = MenuButton(t, UIManager::kSingleplayerButton, "Play", {0, 90}, {640, 140});
  if (auto* image = play.GetComponent<engine::Image>()) image->color = kPlayColor;
  // Replaces the size that MenuButton has just set, so it must follow that call.
  if (engine::Text* caption = play.caption()) caption->fontSize = 64;
  menu.Buttons.emplace_back(&play);
  menu.Buttons.emplace_back(&MenuButton(t, UIManager::kMultiplayerButton, "Multiplayer", {0, -70}));
  menu.Buttons.emplace_back(&MenuButton(t, UIManager::kLeaderboardButton, "Leaderboard", {0, -215}));
  menu.Buttons.emplace_back(&MenuButton(t, UIManager::kQuitButton, "Quit", {0, -360}));
  // A picture only: the UI manager gives it the sound-on or sound-off picture.
  engine::Button& sound =
      UIBuilder::CreateButton(t, UIManager::kSoundFXButton, "", At({1, 1}, {-40, -40}, {150, 150}));
  // The string is the name under which RegisterGameSprites registers the picture, so the two have
  // to match.
  if (auto* image = sound.GetComponent<engine::Image>()) image->sprite = "sound_on";
  menu.Buttons.emplace_back(&sound);
  // The name the player goes by in rooms, to change it; across from the AR buttons.
  engine::Button& name =
      UIBuilder::CreateButton(t, UIManager::kNameButton, "Your name", At({1, 0}, {-24, 30}, {420, 100}));
  if (engine::Text* caption = name.caption()) caption->fontSize = 38;
  menu.Buttons.emplace_back(&name);
  return Hidden(menu);
}

// The four buttons are 140 apart and 120 high, which leaves 20 between them. The last one ends at
// -380, or 50 above the bottom of the 860-unit card.
UIMenu& BuildLobby(engine::Transform& canvas) {
  UIMenu& lobby = Card<UIMenu>(canvas, "Lobby", {1000, 860});
  engine::Transform& t = lobby.transform();
  Title(t, "Lobby", 330);
  lobby.Description = Label(t, "Description", "Play in a room of up to five",
                            UILayout::Centered({0, 240}, {900, 70}), kBodyFont);
  lobby.Buttons.emplace_back(&MenuButton(t, UIManager::kJoinRoomButton, "Join a room", {0, 100}));
  lobby.Buttons.emplace_back(&MenuButton(t, UIManager::kCreateRoomButton, "Create a room", {0, -40}));
  lobby.Buttons.emplace_back(&MenuButton(t, UIManager::kLogoutButton, "Log out", {0, -180}));
  lobby.Buttons.emplace_back(&MenuButton(t, UIManager::kBackButton, "Back", {0, -320}));
  return Hidden(lobby);
}

UIJoinRoom& BuildJoinRoomScreen(engine::Transform& canvas) {
  UIJoinRoom& screen = Card<UIJoinRoom>(canvas, "JoinRoomScreen", {1200, 940});
  engine::Transform& t = screen.transform();
  Title(t, "Open rooms", 380);
  screen.Filter = Field(t, "Filter", "Filter by name", 270);
  // Where the first row goes, under the rows: it shows only while no room is listed.
  engine::Text& none =
      Label(t, "NoRooms", "No open rooms right now", At({0.5f, 1}, {0, -350}, {1000, 100}), kBodyFont);
  none.color = {0.75f, 0.78f, 0.82f, 1};
  // Created after the "NoRooms" text because later siblings lie over earlier ones: a row placed
  // here covers the text. Both use the same anchor and offset, 350 below the card's top, so the
  // first row lands exactly on it.
  engine::RectTransform& list =
      UIBuilder::CreateRect(t, "RoomListPanel", At({0.5f, 1}, {0, -350}, {1000, 480}));
  screen.RoomListPanel = engine::Handle<engine::GameObject>(&list.gameObject());
  // Refers to the row by template name, so RegisterMenuTemplates has to run before a row can be
  // made from it.
  screen.RoomListTemplate = kRoomListRowTemplate;
  screen.Back = MenuButton(t, "Back", "Back", {0, -380}, {460, 110});
  return Hidden(screen);
}

UIRoomAuthentication& BuildCreateRoomScreen(engine::Transform& canvas) {
  UIRoomAuthentication& screen = Card<UIRoomAuthentication>(canvas, "CreateRoomScreen", {1000, 800});
  engine::Transform& t = screen.transform();
  Title(t, "Create a room", 300);
  screen.RoomName = Field(t, "RoomName", "Room name", 160);
  screen.RoomPassword = Field(t, "RoomPassword", "Password (optional)", 30);
  // Makes the field treat what is typed as a password; the room name above keeps the default type.
  screen.RoomPassword->contentType = engine::InputContentType::Password;
  screen.AuthenticateRoom = MenuButton(t, "AuthenticateRoom", "Create", {0, -130});
  screen.Back = MenuButton(t, "Back", "Back", {0, -280}, {460, 110});
  return Hidden(screen);
}

// Has no fields to type into, only a note and three buttons, since the account comes from the
// game's own sign-in.
UILogin& BuildLoginScreen(engine::Transform& canvas) {
  UILogin& screen = Card<UILogin>(canvas, "LoginScreen", {1000, 800});
  engine::Transform& t = screen.transform();
  Title(t, "Log in", 300);
  Label(t, "Note", "Your account comes from your game sign-in", UILayout::Centered({0, 200}, {900, 70}), 40);
  screen.Login = MenuButton(t, "Login", "Log in", {0, 60});
  screen.CreateAccount = MenuButton(t, "CreateAccount", "Create account", {0, -90});
  screen.Back = MenuButton(t, "Back", "Back", {0, -260}, {460, 110});
  return Hidden(screen);
}

// The three fields are 100 high and 120 apart, at 230, 110 and -10, so 20 units separate them.
UICreateAccount& BuildCreateAccountScreen(engine::Transform& canvas) {
  UICreateAccount& screen = Card<UICreateAccount>(canvas, "CreateAccountScreen", {1000, 900});
  engine::Transform& t = screen.transform();
  Title(t, "Create account", 360);
  screen.Username = Field(t, "Username", "User name", 230);
  screen.Email = Field(t, "Email", "E-mail", 110);
  screen.Password = Field(t, "Password", "Password", -10);
  screen.Password->contentType = engine::InputContentType::Password;
  screen.CreateAccount = MenuButton(t, "CreateAccount", "Create", {0, -170});
  screen.Back = MenuButton(t, "Back", "Back", {0, -320}, {460, 110});
  return Hidden(screen);
}

UISelectRegion& BuildSelectRegionScreen(engine::Transform& canvas) {
  UISelectRegion& screen = Card<UISelectRegion>(canvas, "SelectRegionScreen", {1000, 760});
  engine::Transform& t = screen.transform();
  Title(t, "Choose a region", 280);
  engine::Dropdown& regions =
      UIBuilder::CreateDropdown(t, "Regions", RegionNames(), UILayout::Centered({0, 120}, {600, 100}));
  // The dropdown may have no caption text, in which case its font size is left alone.
  if (regions.captionText) regions.captionText->fontSize = kBodyFont;
  screen.Regions = regions;
  screen.Select = MenuButton(t, "Select", "Connect", {0, -60});
  screen.Back = MenuButton(t, "Back", "Back", {0, -220}, {460, 110});
  return Hidden(screen);
}

UIRoom& BuildInRoomScreen(engine::Transform& canvas) {
  UIRoom& room = Card<UIRoom>(canvas, "InRoomScreen", {1200, 940});
  engine::Transform& t = room.transform();
  room.Owner = Label(t, "Owner", "", UILayout::Centered({0, 350}, {1100, 150}), 48);
  // The 5 here and the "up to five" in the lobby are literals, not derived from kMaxPlayers, so a
  // changed limit must be carried into both.
  room.NumberOfPlayers =
      Label(t, "NumberOfPlayers", "1/5 PLAYERS", UILayout::Centered({0, 230}, {1100, 70}), 48);
  room.NumberOfPlayers->color = kTitleColor;
  auto& names = room.gameObject().AddComponent<PlayerNamesPanel>();
  // Lines are 64 high and 70 apart: "Player1" is at 140 and "Player5" at -140. A sixth would sit
  // at -210 and reach down to -242, into the waiting text that starts at -208, so a larger
  // kMaxPlayers needs a new layout.
  for (int i = 0; i < UIRoom::kMaxPlayers; ++i) {
    const std::string name = "Player" + std::to_string(i + 1);
    const float y = 140 - 70.0f * static_cast<float>(i);
    // Two columns meeting at the middle: the names ending there, who each is to this player
    // starting there.
    engine::Text& line = Label(t, name.c_str(), "", UILayout::Centered({-290, y}, {560, 64}), kBodyFont);
    // The name box runs from -570 to -10 and the mark box from 20 to 320. Aligning the name right
    // and the mark left brings them together across a gap of 30, however short the name is.
    line.alignment = engine::TextAnchor::MiddleRight;
    room.Players[static_cast<size_t>(i)] = line;
    engine::Text& mark = Label(t, (name + "Mark").c_str(), "", UILayout::Centered({170, y}, {300, 64}), 38);
    mark.alignment = engine::TextAnchor::MiddleLeft;
    mark.color = kTitleColor;
    // Appended in the same loop that fills Players, so a mark and a name with the same index
    // belong to the same line.
    names.Marks.emplace_back(mark);
  }
  // The names of the room's players on those lines, refreshed every frame while in the room.
  names.UITexts.assign(room.Players.begin(), room.Players.end());
  room.Waiting =
      Label(t, "Waiting", UIRoom::kWaitingForMaster, UILayout::Centered({0, -240}, {1100, 64}), 40);
  // Both buttons are 460 wide and centred 260 either side of the middle, which leaves 60 between
  // them.
  room.Play = MenuButton(t, "Play", "Play", {-260, -360}, {460, 120});
  if (auto* image = room.Play->GetComponent<engine::Image>()) image->color = kPlayColor;
  room.Leave = MenuButton(t, "Leave", "Leave", {260, -360}, {460, 120});
  return Hidden(room);
}

// In the bottom left corner, narrow enough to stay left of every card (the widest, the
// leaderboard's, leaves 340 units each side of the 1920-unit canvas).
ARButtons BuildARButtons(engine::Transform& canvas) {
  // The struct holds plain pointers to buttons created under the canvas; it does not own them.
  ARButtons buttons;
  // 24 units of margin plus a width of 296 end at 320, inside the 340 that the widest card leaves
  // free. The other button starts at 145, 15 above this one's top at 130.
  buttons.reposition = &UIBuilder::CreateButton(canvas, "RePositionConveyorButton", "Move belt",
                                                At({0, 0}, {24, 30}, {296, 100}));
  buttons.disableAR =
      &UIBuilder::CreateButton(canvas, "DisableARButton", "AR off", At({0, 0}, {24, 145}, {296, 100}));
  for (engine::Button* b : {buttons.reposition, buttons.disableAR})
    if (engine::Text* caption = b->caption()) caption->fontSize = 42;
  return buttons;
}

engine::Button& BuildExitMultiplayerGameButton(engine::Transform& canvas) {
  engine::Button& b = UIBuilder::CreateButton(canvas, "ExitMultiplayerGameButton", "Leave",
                                              At({0, 1}, {40, -130}, {260, 100}));
  if (engine::Text* caption = b.caption()) caption->fontSize = 44;
  // There is no screen component on this button to hide, so the object itself is switched off
  // until something activates it.
  b.gameObject().SetActive(false);
  return b;
}

void RegisterMenuTemplates(engine::Templates& templates) {
  // The function runs on a bare root object and adds the parts of a row to it. The row is 1000
  // wide, the same as the list panel, and is anchored to the top centre of its parent.
  templates.Register({kRoomListRowTemplate, [](engine::GameObject& root) {
                        UIBuilder::AddRect(root, At({0.5f, 1}, {0, 0}, {1000, 100}));
                        root.AddComponent<engine::Image>();
                        root.AddComponent<engine::Button>();
                        // The room's name first (the label the list fills in), then how full it
                        // is and, for a room with a password, a lock at the right.
                        engine::Text& label = UIBuilder::CreateText(root.transform(), "Text", "",
                                                                    At({0, 0.5f}, {40, 0}, {640, 90}), 46);
                        // Across the row the name spans 40 to 680, the player count 690 to 870 and
                        // the lock 890 to 970, so widening one of them means moving the others.
                        label.alignment = engine::TextAnchor::MiddleLeft;
                        // The name, the count and the lock all ignore taps, so a tap on them
                        // reaches the button on the row's root.
                        label.raycastTarget = false;
                        engine::Text& count = UIBuilder::CreateText(root.transform(), "Players", "",
                                                                    At({1, 0.5f}, {-130, 0}, {180, 90}), 44);
                        count.alignment = engine::TextAnchor::MiddleRight;
                        count.raycastTarget = false;
                        engine::Image& lock = UIBuilder::CreateImage(root.transform(), "Lock", "lock",
                                                                     At({1, 0.5f}, {-30, 0}, {80, 80}));
                        lock.raycastTarget = false;
                        // Off by default, so a row shows no lock unless the code that fills it in
                        // switches this object on.
                        lock.gameObject().SetActive(false);
                      }});
}

}  // namespace game::scenes
