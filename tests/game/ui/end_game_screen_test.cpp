// The end-of-game screen as the player meets it: the score and a closing line, "Quit to menu"
// posting the score to the game's own server on loopback, and the leaderboard over the screen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../services/services_fixture.h"
#include "engine/core/application.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/text_resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_module.h"
#include "game/conveyor/check_prop.h"
#include "game/multiplayer/room_name_generator.h"
#include "game/scenes/game_screens_builder.h"
#include "game/scenes/menu_screens_builder.h"
#include "game/services/best_score.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/leaderboard_view.h"
#include "game/session/game_score.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"

namespace game {
namespace {

// The server-backed game services, counting the scores submitted through them.
class CountingGameServices : public platform::GameServices {
 public:
  // Shares ownership of the wrapped services, which do the real work; this class adds only the
  // count.
  explicit CountingGameServices(std::shared_ptr<platform::GameServices> inner) : inner_(std::move(inner)) {}
  // Rises when a submission is asked for, before the server answers, and covers both kinds of
  // submission. Zero therefore means that nothing was sent, not that a score was refused.
  int submitted = 0;

  void SignIn(std::function<void(bool)> onDone) override { inner_->SignIn(std::move(onDone)); }
  platform::CurrentPlayerInfo CurrentPlayer() const override { return inner_->CurrentPlayer(); }
  void SubmitScore(const std::string& id, int64_t score, int64_t context, Done onDone) override {
    ++submitted;
    inner_->SubmitScore(id, score, context, std::move(onDone));
  }
  void SubmitScoreWithProof(const std::string& id, int64_t score, const platform::ScoreProof& proof,
                            Done onDone) override {
    ++submitted;
    inner_->SubmitScoreWithProof(id, score, proof, std::move(onDone));
  }
  void ShowLeaderboardsUI(Done onDone) override { inner_->ShowLeaderboardsUI(std::move(onDone)); }
  void LoadTopScores(
      const std::string& id, int limit,
      std::function<void(bool, const std::vector<platform::LeaderboardScore>&, const std::string&)> onDone)
      override {
    inner_->LoadTopScores(id, limit, std::move(onDone));
  }
  // Handed on because ShowLeaderboardsUI also goes to the wrapped services, and a presenter kept
  // here would not be known to them.
  void SetLeaderboardPresenter(std::function<bool()> presenter) override {
    inner_->SetLeaderboardPresenter(std::move(presenter));
  }

 private:
  std::shared_ptr<platform::GameServices> inner_;
};

// Builds the HUD, menu, end screen and leaderboard on one canvas and ties them to a UIManager by
// hand, without loading a scene. Scores travel from the end screen through the counting wrapper to
// the test server, so a test can check both what was asked for and what arrived.
class EndGameScreenTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    counting = std::make_shared<CountingGameServices>(gameServices);
    // Put in place before the screens are built, so that whatever they ask of the services passes
    // through the counter.
    platform::SetGameServices(counting);
    e.SetScreenSize({1280, 720});
    engine::UIModule::Get();
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("UICanvas");
    ui = &engine::GameObject::Create("UIManager").AddComponent<UIManager>();
    hud = &scenes::BuildHudScreen(canvas.transform());
    hud->Hide();
    ui->HUDScreen = engine::Handle<UIHUD>(hud);
    menu = &scenes::BuildMainMenu(canvas.transform());
    ui->MainMenuScreen = engine::Handle<UIMenu>(menu);
    end = &scenes::BuildEndGameScreen(canvas.transform());
    ui->EndGameScreen = engine::Handle<UIEndGame>(end);
    view = &scenes::BuildLeaderboardPanel(canvas.transform());
    // The handler looks the view up at the time of the click and does nothing if there is none.
    end->SetLeaderboardButtonAction([] {
      if (LeaderboardView::Instance) LeaderboardView::Instance->Show();
    });
    e.Step();
  }
  // The reachability override and the score are static and would leak into the next test. Both are
  // put back before the base fixture is taken down.
  void TearDown() override {
    engine::Application::SetReachabilityOverride(nullptr);
    GameScore::Reset("test setup");
    ServicesTest::TearDown();
  }

  // The widget a click at the centre of `target` lands on.
  engine::Selectable* HitAt(const engine::GameObject& target) {
    // The ray meets what lies on top at that point, so a button under another panel yields a
    // different widget, or none. Click() alone would not notice that it is covered.
    engine::Vector2 point = engine::RectTransform::ScreenRectOf(target).center();
    return engine::UIModule::SelectableFor(engine::UIModule::Get()->Raycast(point));
  }
  // Looks at the panel itself, not at the view's `visible` flag, so tests can check that the two
  // agree. A missing panel counts as closed.
  bool PanelOpen() {
    engine::Transform* panel = view->transform().Find("LeaderboardPanel");
    return panel && panel->gameObject().activeInHierarchy();
  }
  // A single-player game of a minute ends with the score: its length, on the game's clock, lets
  // the server take any score these tests post. (Left to the clock, it would be however many frames
  // the sign-in took to be answered.)
  void EndAGame(int score) {
    LeaderboardHandler::GameStarted(false);
    LeaderboardHandler::GameStartedAt -= 60;
    // Adds the difference, so the total ends at `score` whatever stood there before: with 321
    // standing, a call with 7 adds -314.
    GameScore::Add(score - GameScore::Value(), "test setup");
    ui->ShowEndGameScreen(false);
    e.Step();
  }

  std::shared_ptr<CountingGameServices> counting;
  UIManager* ui = nullptr;
  UIHUD* hud = nullptr;
  UIMenu* menu = nullptr;
  UIEndGame* end = nullptr;
  LeaderboardView* view = nullptr;
};

TEST_F(EndGameScreenTest, ShowsTheScoreAndALineOfTheOneliners) {
  std::optional<std::string> resource = engine::TextResources::Load(UIEndGame::kOnelinersResource);
  ASSERT_TRUE(resource);
  std::vector<std::string> lines = engine::TextResources::SplitLines(*resource);
  const std::set<std::string> known(lines.begin(), lines.end());
  EXPECT_FALSE(known.count("")) << "the resource has no empty line to show";

  EndAGame(321);
  EXPECT_TRUE(end->IsVisible());
  EXPECT_EQ(end->Score->text, "321");
  // Which line gets picked is not fixed, so the test asks only that it is one of the resource's
  // lines.
  EXPECT_TRUE(known.count(end->RecyclingSentence->text)) << end->RecyclingSentence->text;
  EXPECT_EQ(HitAt(end->QuitToRoom->gameObject()), end->QuitToRoom.get());
  EXPECT_EQ(HitAt(end->Leaderboard->gameObject()), end->Leaderboard.get());
  EXPECT_FALSE(end->Retry->gameObject().activeInHierarchy()) << "no action for it in this build";

  EndAGame(7);  // the next game's screen shows the next game's score
  EXPECT_EQ(end->Score->text, "7");
}

TEST_F(EndGameScreenTest, TheBestScoreIsKeptInTheProfileAndANewOneIsCelebrated) {
  struct Case {
    int score;
    const char* best;
    bool isNew;
  };
  // The order matters, as each case builds on the best left by those before it. 100 is the first
  // score, so no last best is named; 60 is lower; a second 100 only ties and is not new; 150 beats
  // 100 and names it.
  for (Case c : {Case{100, "New best!", true}, Case{60, "Best: 100", false}, Case{100, "Best: 100", false},
                 Case{150, "New best! Last best: 100", true}}) {
    SCOPED_TRACE(c.score);
    EndAGame(c.score);
    EXPECT_EQ(end->Best->text, c.best);
    EXPECT_EQ(end->Best->bold, c.isNew);
  }
  // The directory is taken while the preferences are still open, to reopen the same profile below.
  const auto profile = engine::PlayerPrefs::FilePath().parent_path();
  engine::PlayerPrefs::Close();  // the next run reads it from the profile
  ASSERT_TRUE(engine::PlayerPrefs::Open(profile));
  EXPECT_EQ(BestScore::Get(), 150);
  // A score of 0 cannot be a new best, so the 150 on show has to come from the reopened profile.
  EndAGame(0);
  EXPECT_EQ(end->Best->text, "Best: 150");
}

// One network state and the number of submissions that quitting should then make.
struct QuitCase {
  engine::NetworkReachability reachability;
  int posts;
};

class EndGameQuitTest : public EndGameScreenTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(EndGameQuitTest, QuitPostsTheLastGamesScoreOnceWhenReachableAndGoesBackToTheMainMenu) {
  // Signed in for both cases, so that reachability is the only thing that can make the number of
  // posts differ.
  SignIn();
  const QuitCase c = GetParam();
  // Captures `c` by value: the override stays installed until TearDown, when this function's
  // locals are gone.
  engine::Application::SetReachabilityOverride([c] { return c.reachability; });
  EndAGame(10);
  EndAGame(20);
  EndAGame(30);  // three games in a row: only the last game's action runs
  end->QuitToRoom->Click();
  EXPECT_FALSE(end->IsVisible());
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_FALSE(hud->IsVisible());
  // The submission is counted within the click itself. If the three end screens had piled up their
  // actions, this would be 3.
  EXPECT_EQ(counting->submitted, c.posts);
  const std::string board = "/v1/leaderboards/" + LeaderboardHandler::GetLeaderboardID();
  if (c.posts > 0) {
    // The post reaches the server some frames after the click, so the entry is awaited.
    ASSERT_TRUE(RunUntil([&] { return server.Get(board).body["entries"].size() == 1u; }));
    // 30 is the highest of the three scores as well as the last, so it is the count above, not
    // this line, that rules out posts of 10 and 20.
    EXPECT_EQ(server.Get(board).body["entries"][0]["score"], 30);
    // Gives a board that opens on the server's answer time to appear before its absence is
    // checked.
    e.RunFrames(30);
    EXPECT_FALSE(view->visible) << "the board opens only when asked";
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(menu->IsVisible()) << "the menu stays whole";
  } else {
    e.RunFrames(30);
    EXPECT_FALSE(view->visible);
    EXPECT_EQ(server.Get("/v1/leaderboards/" + LeaderboardHandler::GetLeaderboardID()).body["entries"].size(),
              0u);
  }
  // Checked again after the extra frames, to catch a post that is repeated or sent late.
  EXPECT_EQ(counting->submitted, c.posts);
}

INSTANTIATE_TEST_SUITE_P(Reachability, EndGameQuitTest,
                         ::testing::Values(QuitCase{engine::NetworkReachability::ReachableViaLocalAreaNetwork,
                                                    1},
                                           QuitCase{engine::NetworkReachability::NotReachable, 0}));

TEST_F(EndGameScreenTest, TheLeaderboardOpensOverTheScreenAndCloses) {
  SignIn();
  // Goes to the wrapped services directly, past the counter, so that the count at the end still
  // covers only what the screens did.
  gameServices->SubmitScoreWithProof(LeaderboardHandler::GetLeaderboardID(), 500,
                                     {.gameSeconds = 600, .roomResult = {}}, [](bool, const std::string&) {});
  ASSERT_TRUE(RunUntil([&] {
    return server.Get("/v1/leaderboards/" + LeaderboardHandler::GetLeaderboardID()).body["entries"].size() ==
           1;
  }));
  EndAGame(42);
  EXPECT_FALSE(PanelOpen());

  ASSERT_EQ(HitAt(end->Leaderboard->gameObject()), end->Leaderboard.get());
  end->Leaderboard->Click();
  // The entries come from the server, so they are awaited; the step after that lets the panel show
  // them.
  ASSERT_TRUE(RunUntil([&] { return !view->entries.empty(); }));
  e.Step();
  EXPECT_TRUE(PanelOpen());
  engine::Transform* entries = view->transform().Find("LeaderboardPanel/Entries");
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries->gameObject().GetComponent<engine::Text>()->text, "1. Gamer_1 500");
  EXPECT_NE(HitAt(end->QuitToRoom->gameObject()), end->QuitToRoom.get()) << "the board lies over the screen";
  EXPECT_TRUE(end->IsVisible());
  // And hides it: an opaque card over the whole of it, so the two screens' texts do not mix.
  engine::Transform* panel = view->transform().Find("LeaderboardPanel");
  const engine::ScreenRect card = engine::RectTransform::ScreenRectOf(panel->gameObject());
  const engine::ScreenRect under = engine::RectTransform::ScreenRectOf(end->gameObject());
  EXPECT_EQ(panel->gameObject().GetComponent<engine::Image>()->color.a, 1.0f);
  // All four edges count: a card that is opaque but smaller would leave part of the end screen's
  // text in view.
  EXPECT_TRUE(card.x <= under.x && card.y <= under.y && card.xMax() >= under.xMax() &&
              card.yMax() >= under.yMax());

  engine::Transform* close = view->transform().Find("LeaderboardPanel/Close");
  ASSERT_NE(close, nullptr);
  auto* closeButton = close->gameObject().GetComponent<engine::Button>();
  // Checked before Click(), which acts on the button directly and would succeed even if a player
  // could not reach it.
  EXPECT_EQ(HitAt(close->gameObject()), closeButton);
  closeButton->Click();
  e.Step();
  EXPECT_FALSE(PanelOpen());
  EXPECT_FALSE(view->visible);
  // The quit button is hit again, so no invisible remnant of the board is left to swallow clicks.
  EXPECT_EQ(HitAt(end->QuitToRoom->gameObject()), end->QuitToRoom.get());
  EXPECT_EQ(counting->submitted, 0) << "looking at the board posts nothing";
}

TEST_F(EndGameScreenTest, TheMainMenusLeaderboardButtonPostsZeroAndOpensTheBoard) {
  engine::Button* leaderboard = menu->FindButton(UIManager::kLeaderboardButton);
  ASSERT_NE(leaderboard, nullptr);
  leaderboard->Click();  // not signed in: nothing to show
  // Nothing is expected to happen, so there is no condition to wait for; the frames give a wrong
  // reaction time to show.
  e.RunFrames(30);
  EXPECT_FALSE(view->visible);
  EXPECT_EQ(counting->submitted, 0);

  SignIn();
  leaderboard->Click();
  ASSERT_TRUE(RunUntil([&] { return view->visible && !view->entries.empty(); }));
  EXPECT_EQ(counting->submitted, 1);
  // This player had no score on the board, so the posted 0 becomes the entry itself.
  EXPECT_EQ(view->entries[0].score, 0) << "a score of 0 changes no one's best";
  EXPECT_TRUE(menu->IsVisible());
}

}  // namespace
}  // namespace game
