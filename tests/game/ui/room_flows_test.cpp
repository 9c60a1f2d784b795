// The lobby's room flows on the real screens, with no room service answering: a refused creation
// or join says why and leads back, a typed password leaves its field as soon as it is read, and the
// connection-lost dialog of a game that is not running ends at once and pauses nothing.
#include "engine/ui/input_field.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/multiplayer/player_names_panel.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_room.h"
#include "ui_scene_fixture.h"

namespace game::testing {
namespace {

class RoomFlowsTest : public UISceneTest {
 protected:
  void OpenLobby() {
    ui->MainMenuScreen->Hide();
    ui->LobbyScreen->Show();
    e.RunFrames(2);
  }
  bool Shown(UIBaseScreen* screen) const {
    return screen && screen->IsVisible() && screen->gameObject().activeInHierarchy();
  }
  std::string PopupBody() const { return popup->ContentLabel ? popup->ContentLabel->text : ""; }
};

TEST_F(RoomFlowsTest, TheRoomScreenShowsItsPlayersNamesOnItsLines) {
  ui->MainMenuScreen->Hide();
  ui->ShowRoom("Ann", true);
  e.Step();
  ASSERT_NE(PlayerNamesPanel::Instance, nullptr) << "the room screen has no names panel";
  PlayerNamesPanel::Instance->Populate({"Ann", "Bob"});  // as the room's player-list routine does
  UIRoom& room = *ui->InRoomScreen;
  EXPECT_EQ(room.Players[0]->text, "Ann");
  EXPECT_EQ(room.Players[1]->text, "Bob");
  EXPECT_EQ(room.Players[2]->text, "");
  EXPECT_TRUE(room.Players[1]->gameObject().activeInHierarchy());
}

TEST_F(RoomFlowsTest, APlayerWithoutPlayWaitsForTheMasterAndTheMasterSeesNoWaitingLine) {
  ui->MainMenuScreen->Hide();
  UIRoom& room = *ui->InRoomScreen;
  ui->ShowRoom("Ann", false);
  e.Step();
  ASSERT_TRUE(room.Waiting);
  EXPECT_TRUE(room.Waiting->gameObject().activeInHierarchy());
  EXPECT_EQ(room.Waiting->text, "Waiting for the master to start");
  EXPECT_FALSE(room.Play->gameObject().activeSelf());

  ui->ShowRoom("Bob", true);
  e.Step();
  EXPECT_TRUE(room.Play->gameObject().activeInHierarchy());
  EXPECT_FALSE(room.Waiting->gameObject().activeSelf()) << "Play takes its place";
}

TEST_F(RoomFlowsTest, TheRoomListShowsHowFullEachRoomIs) {
  struct Case {
    RoomListing listing;
    const char* shown;
  };
  for (Case c : {Case{{"Kitchen", 3, 5, false}, "3/5"}, Case{{"Pantry", 1, 5, true}, "1/5"},
                 Case{{"Attic", 2, 0, false}, "2"}})
    EXPECT_EQ(UIJoinRoom::PlayersText(c.listing), c.shown) << c.listing.name;
}

TEST_F(RoomFlowsTest, ARefusedCreationShowsTheServicesMessageAndLeadsBackToTheLobby) {
  OpenLobby();
  Tap(ui->LobbyScreen->FindButton(UIManager::kCreateRoomButton));
  ASSERT_EQ(PopupTitle(), "Create Game");
  EXPECT_FALSE(Shown(ui->LobbyScreen.get()));
  Tap("No");
  ASSERT_EQ(PopupTitle(), "Error") << "not connected: the service's refusal, not a wait without end";
  EXPECT_NE(PopupBody().find("room service"), std::string::npos) << PopupBody();
  Tap("OK");
  EXPECT_TRUE(Shown(ui->LobbyScreen.get()));
  EXPECT_FALSE(Shown(popup));
}

TEST_F(RoomFlowsTest, TheCreationPasswordLeavesItsFieldAsSoonAsItIsRead) {
  OpenLobby();
  Tap(ui->LobbyScreen->FindButton(UIManager::kCreateRoomButton));
  Tap("Yes");
  ASSERT_NE(popup->InputField.get(), nullptr);
  popup->InputField->SetText("hunter2");
  Tap("Confirm");
  EXPECT_EQ(popup->GetInputText(), "");
  EXPECT_EQ(PopupTitle(), "Error");
}

TEST_F(RoomFlowsTest, TheJoinPasswordLeavesItsFieldAndARefusedJoinShowsWhyThenTheRoomList) {
  OpenLobby();
  Tap(ui->LobbyScreen->FindButton(UIManager::kJoinRoomButton));
  ASSERT_TRUE(Shown(ui->JoinRoomScreen.get()));
  ui->DoGetPass("Dusty Bottle");  // as the join timer asks
  ASSERT_EQ(PopupTitle(), "Enter Password");
  popup->InputField->SetText("hunter2");
  Tap("Confirm");
  EXPECT_EQ(popup->GetInputText(), "") << "the typed password stays nowhere but on its way to the server";
  ASSERT_EQ(PopupTitle(), "Error");
  EXPECT_NE(PopupBody().find("room service"), std::string::npos) << PopupBody();
  EXPECT_FALSE(Shown(ui->JoinRoomScreen.get()));
  EXPECT_FALSE(ui->HasAlreadyTriedToJoinRoom) << "a refused join leaves the next one to ask afresh";
  Tap("OK");
  EXPECT_TRUE(Shown(ui->JoinRoomScreen.get()));
}

// A joiner's way out of a running room game (the pause is not offered in rooms): "Leave" leaves
// the room, the game ends on this client, and the button goes with it.
TEST_F(RoomFlowsTest, TheLeaveButtonOfARoomGameLeavesTheGameAndTheRoom) {
  ui->MainMenuScreen->Hide();
  ui->ShowRoom("Ann", false);
  MultiplayerConnect::Instance->StartMultiplayerAsNonMaster();  // as the master's start makes it
  ASSERT_TRUE(WaitFor([&] { return ui->IsGameLoaded(); }));
  ASSERT_TRUE(Shown(ui->HUDScreen.get()));
  engine::Button* leave = ui->ExitMultiplayerGameButton.get();
  ASSERT_TRUE(Reachable(leave));
  Tap(leave);
  e.RunFrames(2);
  EXPECT_TRUE(Shown(ui->MainMenuScreen.get()));
  EXPECT_FALSE(Shown(ui->HUDScreen.get()));
  EXPECT_FALSE(ui->IsGameLoaded()) << "the game does not run on under the menu";
  EXPECT_FALSE(leave->gameObject().activeSelf()) << "no dead \"Leave\" on the menu";
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(ui->GameState, GameMode::Menu);
}

// The connection-lost dialog comes in its own layout, whatever the popup showed last: never the
// last stage's summary card under its title.
TEST_F(RoomFlowsTest, TheConnectionLostDialogShowsItsOwnTextsOverAStageSummary) {
  ui->MainMenuScreen->Hide();
  popup->SetStageSummary(12.5f, 3);
  popup->Show();
  const MultiplayerScreens& screens = MultiplayerConnect::Instance->screens;
  engine::Start(
      [](const MultiplayerScreens& screens) -> engine::Task<> {
        co_await screens.ShowConnectionLost();
      }(screens),
      "test");
  e.Step();
  EXPECT_EQ(PopupTitle(), "Connection lost...");
  EXPECT_TRUE(popup->TitleLabel->gameObject().activeInHierarchy());
  EXPECT_TRUE(popup->ContentLabel->gameObject().activeInHierarchy());
  EXPECT_EQ(PopupBody(), "Wait for the game host or exit to menu");
  EXPECT_FALSE(popup->StageSummaryTextPanel->activeInHierarchy());
  EXPECT_FALSE(popup->BonusPanel->activeInHierarchy());
  EXPECT_TRUE(Reachable(ButtonCaptioned("Quit to menu")));
}

// Leaving a room game while the tracking-lost dialog is up: the dialog goes with the game, and
// nothing of it is left to refuse the next game's dialogs.
TEST_F(RoomFlowsTest, LeavingDuringTrackingLostLeavesNoDialogBehind) {
  ui->MainMenuScreen->Hide();
  ui->ShowRoom("Ann", false);
  MultiplayerConnect::Instance->StartMultiplayerAsNonMaster();
  ASSERT_TRUE(WaitFor([&] { return ui->IsGameLoaded(); }));
  ui->ShowTrackingLost();
  ASSERT_TRUE(ui->isTrackingLostShown());
  ui->LeaveRoom();  // what the room game's "Leave" runs
  e.RunFrames(2);
  EXPECT_FALSE(ui->isTrackingLostShown());
  EXPECT_FALSE(Shown(popup));
  EXPECT_FALSE(popup->BackPanel->activeInHierarchy());
  EXPECT_TRUE(Shown(ui->MainMenuScreen.get()));
}

// Either answer to a join's password prompt takes the typed text and its field away: the wait
// that follows shows no input, and the next prompt ("Create Game", "Yes") starts empty.
class PasswordPromptTest : public RoomFlowsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PasswordPromptTest, EitherAnswerEmptiesAndHidesTheField) {
  const std::string answer = GetParam();
  OpenLobby();
  Tap(ui->LobbyScreen->FindButton(UIManager::kJoinRoomButton));
  if (answer == "Confirm") {
    // A service slow to answer: the join's wait stays up.
    engine::Destroy(&MultiplayerConnect::Instance->gameObject());
    e.Step();
  }
  ui->DoGetPass("Dusty Bottle");  // as the join timer asks
  ASSERT_EQ(PopupTitle(), "Enter Password");
  popup->InputField->SetText("hunter2");
  Tap(answer);
  EXPECT_EQ(popup->GetInputText(), "");
  EXPECT_FALSE(popup->InputField->gameObject().activeInHierarchy());
  if (answer == "Confirm") {
    EXPECT_EQ(PopupTitle(), "Joining room");
    EXPECT_TRUE(ui->HasAlreadyTriedToJoinRoom) << "a refusal now would be the last word";
  } else {
    EXPECT_FALSE(Shown(popup));
    EXPECT_TRUE(Shown(ui->JoinRoomScreen.get()));
  }
  ui->HidePopup();
  ui->Router().Show(Screen::Lobby);
  Tap(ui->LobbyScreen->FindButton(UIManager::kCreateRoomButton));
  Tap("Yes");
  EXPECT_TRUE(popup->InputField->gameObject().activeInHierarchy());
  EXPECT_EQ(popup->GetInputText(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, PasswordPromptTest, ::testing::Values("Confirm", "Cancel"));

TEST_F(RoomFlowsTest, TheScreenHooksAreInstalledAndALostHostOutsideAGamePausesNothing) {
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  ASSERT_NE(connect, nullptr);
  const MultiplayerScreens& screens = connect->screens;
  for (bool installed :
       {static_cast<bool>(screens.HideLobbyScreen), static_cast<bool>(screens.HideJoinRoomScreen),
        static_cast<bool>(screens.HasAlreadyTriedToJoinRoom),
        static_cast<bool>(screens.ClearHasAlreadyTriedToJoinRoom), static_cast<bool>(screens.DoGetPass),
        static_cast<bool>(screens.ShowConnectionLost), static_cast<bool>(screens.ShowRoomOwner),
        static_cast<bool>(screens.ShowInitialPopup), static_cast<bool>(screens.ShowPreStagePopup)})
    EXPECT_TRUE(installed);
  ui->HasAlreadyTriedToJoinRoom = true;
  EXPECT_TRUE(screens.HasAlreadyTriedToJoinRoom());
  screens.ClearHasAlreadyTriedToJoinRoom();
  EXPECT_FALSE(ui->HasAlreadyTriedToJoinRoom);

  // A late watch of a game that has gone: the dialog's wait ends at once and the game clock runs.
  ASSERT_FALSE(connect->IsInGame());
  bool ended = false;
  engine::Start(
      [](const MultiplayerScreens& screens, bool& ended) -> engine::Task<> {
        co_await screens.ShowConnectionLost();
        ended = true;
      }(screens, ended),
      "test");
  e.RunFrames(2);
  EXPECT_TRUE(ended);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace game::testing
