// The screen graph of the real "UI" scene: where each screen's way back leads, the main menu's
// own buttons, the sound switch kept across runs, and the AR buttons.
#include <gtest/gtest.h>

#include <chrono>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/player_prefs.h"
#include "engine/ui/image.h"
#include "game/session/sound_manager.h"
#include "game/ui/ui_create_account.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_room.h"
#include "game/ui/ui_room_authentication.h"
#include "game/ui/ui_select_region.h"
#include "ui_scene_fixture.h"

namespace game {
namespace {

using testing::UISceneTest;

// Which screens a player sees, by name.
std::vector<std::string> VisibleScreens(UIManager& ui) {
  // The names come out in the order of the add calls below, not in the order the screens were
  // shown, so an expected list of several screens has to follow that order.
  std::vector<std::string> seen;
  auto add = [&](const char* name, UIBaseScreen* screen) {
    // A screen counts only if it is set, reports itself visible and sits under active objects. The
    // last test matters because switching off a parent hides a screen without changing the
    // screen's own state.
    if (screen && screen->IsVisible() && screen->gameObject().activeInHierarchy()) seen.push_back(name);
  };
  add("main menu", ui.MainMenuScreen.get());
  add("lobby", ui.LobbyScreen.get());
  add("room list", ui.JoinRoomScreen.get());
  add("create room", ui.CreateRoomScreen.get());
  add("login", ui.LoginScreen.get());
  add("create account", ui.CreateAccountScreen.get());
  add("region", ui.SelectRegionScreen.get());
  add("room", ui.InRoomScreen.get());
  add("end of game", ui.EndGameScreen.get());
  add("hud", ui.HUDScreen.get());
  add("popup", ui.PopupScreen.get());
  return seen;
}

// One row of the graph. The screen and its back button are given as functions of the UI manager
// because the table is built when the tests are registered, before any scene exists to point into.
struct BackCase {
  const char* name;
  std::function<UIBaseScreen*(UIManager&)> screen;
  std::function<engine::Button*(UIManager&)> back;
  std::vector<std::string> after;  // what the player sees once it is pressed
  bool repositionOffered;          // the belt can be placed again from there
};

class ScreenGraph : public UISceneTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(ScreenGraph, EachScreensWayBackLeadsWhereTheGraphSays) {
  const BackCase& c = GetParam();
  // The scene comes up on the main menu, which would otherwise stand in the visible list beside
  // the screen under test.
  ui->MainMenuScreen->Hide();
  // Switched off beforehand, so that finding it on at the end proves the way back offered it, and
  // finding it off proves the way back left it alone.
  ui->RePositionConveyorButton->gameObject().SetActive(false);
  UIBaseScreen* screen = c.screen(*ui);
  // A screen missing from the scene ends the test here, before it is dereferenced.
  ASSERT_NE(screen, nullptr);
  screen->Show();
  e.Step();
  // The row's name does double duty: it labels the test and must match the name VisibleScreens
  // gives the screen, so renaming one means renaming the other.
  EXPECT_EQ(VisibleScreens(*ui), std::vector<std::string>{c.name});
  Tap(c.back(*ui));
  EXPECT_EQ(VisibleScreens(*ui), c.after);
  // Checked on the button's own switch. For example, the room list leads to the lobby and leaves
  // the button off, while the lobby leads to the main menu and turns it on.
  EXPECT_EQ(ui->RePositionConveyorButton->gameObject().activeSelf(), c.repositionOffered);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenGraph,
    ::testing::Values(
        BackCase{"lobby",
                 [](UIManager& u) { return u.LobbyScreen.get(); },
                 [](UIManager& u) { return u.LobbyScreen->FindButton(UIManager::kBackButton); },
                 {"main menu"},
                 true},
        BackCase{"room list",
                 [](UIManager& u) { return u.JoinRoomScreen.get(); },
                 [](UIManager& u) { return u.JoinRoomScreen->Back.get(); },
                 {"lobby"},
                 false},
        BackCase{"login",
                 [](UIManager& u) { return u.LoginScreen.get(); },
                 [](UIManager& u) { return u.LoginScreen->Back.get(); },
                 {"main menu"},
                 true},
        BackCase{"create account",
                 [](UIManager& u) { return u.CreateAccountScreen.get(); },
                 [](UIManager& u) { return u.CreateAccountScreen->Back.get(); },
                 {"main menu"},
                 true},
        BackCase{"region",
                 [](UIManager& u) { return u.SelectRegionScreen.get(); },
                 [](UIManager& u) { return u.SelectRegionScreen->Back.get(); },
                 {"main menu"},
                 true},
        // No flow opens the room form and nothing is installed on it: its back button stays put.
        BackCase{"create room",
                 [](UIManager& u) { return u.CreateRoomScreen.get(); },
                 [](UIManager& u) { return u.CreateRoomScreen->Back.get(); },
                 {"create room"},
                 false}),
    [](const ::testing::TestParamInfo<BackCase>& info) {
      // Test names may hold only letters, digits and underscores, so "room list" becomes
      // "room_list". The names must also stay unique within the suite.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(UISceneTest, TheScreensComeUpOnTheMainMenuWithBothARButtons) {
  // The whole list is compared, so this also proves that no other screen, the popup and HUD
  // included, is up at the start.
  EXPECT_EQ(VisibleScreens(*ui), std::vector<std::string>{"main menu"});
  EXPECT_TRUE(ui->BackgroundPanel->IsVisible());
  EXPECT_TRUE(Reachable(ui->RePositionConveyorButton.get()));
  EXPECT_TRUE(Reachable(ui->DisableARButton.get()));
  for (const char* name : {UIManager::kSingleplayerButton, UIManager::kMultiplayerButton,
                           UIManager::kLeaderboardButton, UIManager::kQuitButton, UIManager::kSoundFXButton})
    EXPECT_TRUE(Reachable(ui->MainMenuScreen->FindButton(name))) << name;
}

TEST_F(UISceneTest, TheLoginScreensOwnButtonsLeadOn) {
  ui->MainMenuScreen->Hide();
  ui->LoginScreen->Show();
  e.Step();
  Tap(ui->LoginScreen->CreateAccount.get());
  // Comparing the full list shows that the login screen went away as well as that the account
  // screen came up.
  EXPECT_EQ(VisibleScreens(*ui), std::vector<std::string>{"create account"});
}

TEST_F(UISceneTest, QuitEndsTheApplication) {
  TapMenu(UIManager::kQuitButton);
  EXPECT_TRUE(e.quitRequested);
}

// With no room service answering, the multiplayer button's connection gives up and leads back.
TEST_F(UISceneTest, MultiplayerWithoutGameServicesFailsToLoginAndPlaysOffline) {
  TapMenu(UIManager::kMultiplayerButton);
  EXPECT_FALSE(ui->MainMenuScreen->IsVisible());
  // The popup is already up with this title straight after the tap; the failure replaces it later.
  EXPECT_EQ(PopupTitle(), "Logging in");
  // No sign-in answers on this install: the wait for the identity ends, and no login is sent.
  const int waitFrames = 60 * (1 + ui->SignInWaitMs / 1000 + 2);
  // Steps until the title changes, with waitFrames as the upper bound so a login that never fails
  // cannot hang the test. A wait of 3000 ms would allow 60 * (1 + 3 + 2) = 360 frames: the wait
  // itself plus three seconds' worth of slack.
  for (int frame = 0; frame < waitFrames && PopupTitle() != "Failed to login"; ++frame) e.Step();
  // The loop also ends when its frames run out, so the title has to be checked again before the
  // popup's button is tapped.
  ASSERT_EQ(PopupTitle(), "Failed to login");
  EXPECT_FALSE(ui->isLoggingIn());
  Tap("Play Offline");
  EXPECT_EQ(VisibleScreens(*ui), std::vector<std::string>{"main menu"});
  // Playing offline greys out what needs the services, multiplayer and the leaderboard, while
  // single-player stays usable.
  EXPECT_FALSE(ui->MainMenuScreen->FindButton(UIManager::kMultiplayerButton)->IsInteractable());
  EXPECT_FALSE(ui->MainMenuScreen->FindButton(UIManager::kLeaderboardButton)->IsInteractable());
  EXPECT_TRUE(ui->MainMenuScreen->FindButton(UIManager::kSingleplayerButton)->IsInteractable());
  EXPECT_TRUE(ui->RePositionConveyorButton->gameObject().activeSelf());
  EXPECT_TRUE(ui->DisableARButton->gameObject().activeSelf());
}

TEST_F(UISceneTest, TheARButtonsPlaceTheBeltAgainOrSwitchAROffForGood) {
  Tap(ui->RePositionConveyorButton.get());
  // The tap switches off the object that holds the UI manager. It has to be switched on again
  // below before another of its buttons can be tapped.
  EXPECT_FALSE(ui->gameObject().activeSelf()) << "the screens wait for the belt to stand again";
  ui->gameObject().SetActive(true);  // as the placement does
  e.Step();
  Tap(ui->DisableARButton.get());
  EXPECT_FALSE(ar->AREnabled);
  EXPECT_FALSE(ui->DisableARButton->gameObject().activeSelf());
  EXPECT_FALSE(ui->RePositionConveyorButton->gameObject().activeSelf());
  // With AR off the way back to the menu offers neither.
  ui->MainMenuScreen->Hide();
  // The same way back as the lobby row of the graph, which expects the reposition button to
  // return; once AR has been switched off, it must stay hidden.
  ui->LobbyScreen->Show();
  e.Step();
  Tap(ui->LobbyScreen->FindButton(UIManager::kBackButton));
  EXPECT_FALSE(ui->RePositionConveyorButton->gameObject().activeSelf());
}

// Checks that every sound source has the given mute state. A missing click, conveyor or music
// source gives false for either argument, so AllMuted(false) is not simply the opposite of
// AllMuted(true): with some sources muted and others not, both are false. An empty list of glass
// sounds passes.
bool AllMuted(bool muted) {
  const SoundManager::Sources& s = SoundManager::Instance->sources();
  for (const auto* source : {&s.ButtonClickSound, &s.ConveyorBackgroundSound, &s.BackgroundMusic})
    if (!source->get() || (*source)->mute != muted) return false;
  for (const auto& glass : s.GlassBreakSounds)
    if (glass->mute != muted) return false;
  return true;
}

// The sprite name on the sound button's image stands for the picture the player sees.
std::string SoundPicture(UIManager& ui) {
  return ui.SoundButton->GetComponent<engine::Image>()->sprite;
}

TEST_F(UISceneTest, TheSoundSwitchShowsItsPictureMutesAndIsKeptForTheNextRun) {
  ASSERT_TRUE(ui->SoundButton);
  EXPECT_EQ(SoundPicture(*ui), "sound_on");
  EXPECT_TRUE(AllMuted(false));
  TapMenu(UIManager::kSoundFXButton);
  EXPECT_FALSE(ui->IsSoundOn->Value);
  EXPECT_EQ(SoundPicture(*ui), "sound_off");
  EXPECT_TRUE(AllMuted(true));
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible()) << "the menu stays";
  // The default of -1 is neither of the stored values, so reading 0 proves that the switch was
  // really written; with a default of 0 an absent key would look the same as sound off.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(UIManager::kSoundOnKey, -1), 0);
  TapMenu(UIManager::kSoundFXButton);
  EXPECT_EQ(SoundPicture(*ui), "sound_on");
  EXPECT_TRUE(AllMuted(false));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(UIManager::kSoundOnKey, -1), 1);
  TapMenu(UIManager::kSoundFXButton);
}

// The next run: the stored switch from the run before is read back from the file.
class NextRun : public UISceneTest {
 protected:
  // Runs before the scene is built, so the UI manager meets the stored value when it starts.
  // Closing and opening the same directory again makes that value come from storage rather than
  // from what SetInt left in memory.
  void BeforeTheScreens() override {
    engine::PlayerPrefs::SetInt(UIManager::kSoundOnKey, 0);
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(playerData.dir());
  }
};

TEST_F(NextRun, StartsWithTheSoundAsThePlayerLeftIt) {
  EXPECT_FALSE(ui->IsSoundOn->Value);
  EXPECT_EQ(SoundPicture(*ui), "sound_off");
  EXPECT_TRUE(AllMuted(true));
  // One tap must bring the sound back, which shows that the switch itself was restored and not
  // only the picture and the mutes.
  TapMenu(UIManager::kSoundFXButton);
  EXPECT_TRUE(AllMuted(false));
}

}  // namespace
}  // namespace game
