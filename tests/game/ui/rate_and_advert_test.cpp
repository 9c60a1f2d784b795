// The rate prompt's counting rule over finished games, its two answers, and the advert that comes
// when the end-of-game screen is left.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/storage/player_prefs.h"
#include "game/services/ad_manager.h"
#include "game/services/rate_app.h"
#include "platform/ads/ads_fake.h"
#include "ui_scene_fixture.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using testing::UISceneTest;

// Plays finished games out through the end-of-game screen and checks what follows: the stored
// count, the rate prompt, its answers and the advert. Each CountCase row seeds the two stored
// keys, runs its games and lists which of them a prompt followed. RatePrompt starts instead from
// one game already counted, so the next one is due at interval 1. The last two tests leave the
// counting aside and follow the advert on screen, then the ad manager against a recording service.
struct CountCase {
  const char* name;
  std::optional<int> gameOpened, hasRated;  // stored before the first game; nullopt: missing
  int interval;
  int games;
  int expectedCount;               // "gameOpened" after the games
  int expectedRated;               // "hasRated" after the games
  std::vector<int> promptedAfter;  // the games (1-based) the prompt followed
};

class RateCounting : public testing::UISceneTest, public ::testing::WithParamInterface<CountCase> {
 protected:
  // "Quit to menu", pressed through whatever advert the game before left up.
  void LeaveTheEndScreen() {
    ui->EndGameScreen->QuitToRoom->Click();
    e.RunFrames(2);
  }
  void BeforeTheScreens() override {
    // nullopt leaves the key unwritten, which is not the same as storing 0: with 4 and a stored 0
    // the count goes on to 5, but with 7 and no "hasRated" it starts again at 1.
    if (GetParam().gameOpened) PlayerPrefs::SetInt(RateApp::kGameOpenedKey, *GetParam().gameOpened);
    if (GetParam().hasRated) PlayerPrefs::SetInt(RateApp::kHasRatedKey, *GetParam().hasRated);
  }
};

TEST_P(RateCounting, ThePromptFollowsEveryIntervalOfFinishedGamesUntilRated) {
  const CountCase& c = GetParam();
  RateApp::Instance->ShowInterval = c.interval;
  ui->MainMenuScreen->Hide();  // as a game does
  std::vector<int> prompted;
  for (int game = 1; game <= c.games; ++game) {
    ui->ShowEndGameScreen(false);
    // Runs past the half second after which a prompt falls due, so the next check shows it being
    // held back while the end screen is up, not merely not yet due.
    e.RunGameSeconds(0.6);
    EXPECT_NE(PopupTitle(), "Rate us!") << "never over the end-of-game screen";
    LeaveTheEndScreen();
    if (PopupTitle() == "Rate us!") {
      // Records the game's 1-based number, to match promptedAfter; the prompt is then answered
      // below so that it is gone before the next game ends.
      prompted.push_back(game);
      EXPECT_FALSE(ui->EndGameScreen->IsVisible());
      // Through the advert the game before left up, as "Quit to menu" was.
      for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
        if (b->caption() && b->caption()->text == "Remind me later") b->Click();
      e.RunFrames(2);
    }
    EXPECT_TRUE(ui->MainMenuScreen->IsVisible()) << "where leaving the game leads";
    ui->MainMenuScreen->Hide();  // as the next game does
  }
  // Comparing the whole list catches a prompt that is missing, extra or after the wrong game.
  EXPECT_EQ(prompted, c.promptedAfter);
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(PlayerPrefs::GetInt(RateApp::kGameOpenedKey, -1), c.expectedCount);
  EXPECT_EQ(PlayerPrefs::GetInt(RateApp::kHasRatedKey, -1), c.expectedRated);
}

// A prompt comes when the new count is a multiple of the interval, except at count 1. From a
// stored 4 with interval 3, the first game makes 5 and passes quietly, the second makes 6 and
// prompts, hence {2}. Interval 0 still counts its four games but never prompts, while a stored
// "hasRated" of 1 freezes the count at 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateCounting,
    ::testing::Values(CountCase{"the_first_game_never_prompts", std::nullopt, std::nullopt, 1, 1, 1, 0, {}},
                      CountCase{"every_third_game", std::nullopt, std::nullopt, 3, 7, 7, 0, {3, 6}},
                      CountCase{"interval_one_prompts_after_every_game_but_the_first",
                                std::nullopt,
                                std::nullopt,
                                1,
                                3,
                                3,
                                0,
                                {2, 3}},
                      CountCase{"interval_zero_never_prompts", std::nullopt, std::nullopt, 0, 4, 4, 0, {}},
                      CountCase{"counting_goes_on_from_the_stored_count", 4, 0, 3, 2, 6, 0, {2}},
                      CountCase{"a_rated_game_stops_counting", 4, 1, 1, 3, 4, 1, {}},
                      CountCase{"a_missing_key_starts_the_count_again", 7, std::nullopt, 1, 2, 2, 0, {2}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// Seeds a count of 1 because the first game never prompts: the next game makes 2, which is due at
// interval 1. "hasRated" has to be stored as 0 as well, since a missing key would restart the
// count and that game would be the first again.
class RatePrompt : public testing::UISceneTest {
 protected:
  // "Quit to menu", pressed through whatever advert the game before left up.
  void LeaveTheEndScreen() {
    ui->EndGameScreen->QuitToRoom->Click();
    e.RunFrames(2);
  }
  void BeforeTheScreens() override {
    PlayerPrefs::SetInt(RateApp::kGameOpenedKey, 1);
    PlayerPrefs::SetInt(RateApp::kHasRatedKey, 0);
  }
  // A game ends and the player leaves its screen: a prompt due comes on the way out.
  void EndAGame() {
    ui->MainMenuScreen->Hide();  // as a game does
    ui->ShowEndGameScreen(false);
    e.RunGameSeconds(0.6);
    EXPECT_TRUE(ui->EndGameScreen->IsVisible()) << "no prompt over it";
    LeaveTheEndScreen();
  }
};

// The first game takes the count from 1 to 2 and prompts. Once the answer has stored "hasRated" as
// 1, the second game neither prompts nor counts, so the count is still 2 at the end.
TEST_F(RatePrompt, RateTheGameOpensTheStorePageAndEndsThePrompts) {
  RateApp::Instance->ShowInterval = 1;
  RateApp::Instance->URL = "https://store.example/sortsmash";
  EndAGame();
  ASSERT_EQ(PopupTitle(), "Rate us!");
  EXPECT_EQ(popup->ContentLabel->text, "Are you enjoying the game?\nPlease tell us what you think");
  EXPECT_FALSE(ui->EndGameScreen->IsVisible());
  Tap("Rate the game");
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/sortsmash"});
  EXPECT_EQ(PlayerPrefs::GetInt(RateApp::kHasRatedKey), 1);
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible()) << "on to the menu, as the player was going";
  EXPECT_FALSE(popup->IsVisible());
  EndAGame();
  EXPECT_NE(PopupTitle(), "Rate us!");
  EXPECT_EQ(PlayerPrefs::GetInt(RateApp::kGameOpenedKey), 2);
}

TEST_F(RatePrompt, AStoreAddressThatIsNoWebAddressIsNotOpened) {
  int spawned = 0;
  // Replaces the opener with one that counts its calls, so a count of 0 shows the address was
  // turned down before any opener ran.
  engine::Application::SetUrlOpener([&](const std::string&) { return ++spawned > 0; });
  RateApp::Instance->ShowInterval = 1;
  RateApp::Instance->URL = "file:///etc/passwd";
  EndAGame();
  Tap("Rate the game");
  EXPECT_EQ(spawned, 0);
  EXPECT_TRUE(log.ContainsSubstring("Refused to open an address"));
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible()) << "on to the menu, as the player was going";
}

TEST_F(RatePrompt, APromptDueAfterThePlayerLeftTheEndScreenIsDropped) {
  RateApp::Instance->ShowInterval = 1;
  ui->MainMenuScreen->Hide();
  ui->ShowEndGameScreen(false);
  e.Step();
  Tap(ui->EndGameScreen->QuitToRoom.get());  // within the prompt's half second
  // Runs well past the moment the prompt would have come; the checks after it show that it is
  // neither on screen nor queued as a waiting dialog.
  e.RunGameSeconds(1.0);
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible());
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_FALSE(ui->isDialogWaiting());
}

TEST_F(UISceneTest, LeavingTheEndScreenShowsTheAdvertWhichClosesWhenItsCountdownHasRun) {
  ui->MainMenuScreen->Hide();
  ui->ShowEndGameScreen(false);
  e.RunGameSeconds(0.6);
  Tap(ui->EndGameScreen->QuitToRoom.get());
  ASSERT_TRUE(WaitFor([&] { return Advert() != nullptr; }, 5));
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible()) << "the menu waits under the advert";
  // Visible and reachable differ here: the menu is already shown, but the advert over it keeps
  // taps from its buttons until it is closed.
  EXPECT_FALSE(Reachable(ui->MainMenuScreen->FindButton(UIManager::kSingleplayerButton)));
  EXPECT_NE(Advert()->transform().Find("Backdrop/TestBadge"), nullptr) << "test mode is marked";
  EXPECT_EQ(ButtonCaptioned("Close"), nullptr) << "not before the countdown has run";
  e.RunFrames(60);
  EXPECT_EQ(ButtonCaptioned("Close"), nullptr);
  ASSERT_TRUE(WaitFor([&] { return ButtonCaptioned("Close") != nullptr; }, 120));
  Tap("Close");
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_TRUE(Reachable(ui->MainMenuScreen->FindButton(UIManager::kSingleplayerButton)));
}

TEST_F(UISceneTest, TheAdManagerStartsTheServiceOnceAndShowsAsSoonAsReady) {
  auto recording = std::make_shared<platform::RecordingAdvertising>();
  platform::Advertising::Install(recording);
  // The id and the recording service must both be in place before Awake, which starts the service
  // with them; the exact one-element list proves a single start.
  AdManager::Instance->GameIdAndroid = "4242";
  AdManager::Instance->Awake();  // as a fresh run wakes it
  EXPECT_EQ(recording->initializations, (std::vector<platform::RecordingAdvertising::Init>{{"4242", true}}));
  EXPECT_TRUE(log.Contains("Initialized ads!", engine::LogLevel::Info));
  // Not ready when ShowAd is called, so the request has to wait and poll. Once ready turns true it
  // is served within two frames, and ten more frames add no second advert, so a served request
  // does not repeat.
  recording->ready = false;
  AdManager::Instance->ShowAd();
  e.RunFrames(30);
  EXPECT_TRUE(recording->shown.empty());
  EXPECT_GE(recording->readyQueries, 30) << "asked every frame";
  recording->ready = true;
  e.RunFrames(2);
  EXPECT_EQ(recording->shown, std::vector<std::string>{"video"});
  e.RunFrames(10);
  EXPECT_EQ(recording->shown.size(), 1u) << "one advert per request";
}

}  // namespace
}  // namespace game
