// The popup's layouts, texts and buttons, and the dialogs the UI manager builds with it.
#include "game/ui/ui_popup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../throwing/throwing_world.h"
#include "engine/audio/audio_module.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/text_resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/multiplayer/room_name_generator.h"
#include "game/scenes/game_screens_builder.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/session/ui_hud.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"

namespace game {
namespace {

// What a player sees of the popup: the elements that are on.
std::map<std::string, bool> Seen(UIPopup& p) {
  // Tests the whole chain of parents, so an element whose own switch is on still counts as off
  // inside a panel that is off. A null object also counts as off.
  auto on = [](engine::GameObject* o) { return o && o->activeInHierarchy(); };
  return {{"title", on(&p.TitleLabel->gameObject())},
          {"content", on(&p.ContentLabel->gameObject())},
          {"panel", on(p.ContentPanel.get())},
          {"primary", on(&p.ButtonPrimary->gameObject())},
          {"secondary", on(&p.ButtonSecondary->gameObject())},
          {"spinner", on(&p.WaitingSpinner->gameObject())},
          {"input", on(&p.InputField->gameObject())},
          {"summary", on(p.StageSummaryTextPanel.get())},
          {"bonus", on(p.BonusPanel.get())}};
}

std::string Caption(const engine::Handle<engine::Button>& b) {
  return b->caption()->text;
}

// Starts each test with the popup already shown and one frame run, so its first-frame work is over
// before a layout is applied. The last fresh-popup test covers the other order.
class PopupTest : public ::testing::Test {
 protected:
  PopupTest() {
    p = w.popup;
    p->Show();
    w.e.Step();
  }
  // Counts how often the click sound was started on the null audio device. The count only runs up,
  // so tests take it before an action and compare the difference.
  int Clicks() { return engine::AudioModule::Get()->nullDevice()->StartCount("ButtonClick"); }
  // Taps the screen at the centre of the button, so the press travels through input like a
  // player's finger; calling Click() on the button would skip that route.
  void Press(const engine::Handle<engine::Button>& button) {
    w.TapAt(engine::RectTransform::ScreenRectOf(button->gameObject()).center());
  }

  ThrowingWorld w;
  UIPopup* p = nullptr;
};

TEST_F(PopupTest, EveryLayoutShowsItsElements) {
  using Layout = void (*)(UIPopup&);
  struct Case {
    const char* name;
    Layout apply;
    // Lists only the elements whose state differs from on. "two options" names just the spinner,
    // so the other eight elements must still be on afterwards.
    std::map<std::string, bool> changes;  // on top of everything on
  };
  const std::vector<Case> cases = {
      {"normal",
       [](UIPopup& x) { x.SetNormalPopup(); },
       {{"input", false}, {"summary", false}, {"bonus", false}}},
      {"single option",
       [](UIPopup& x) { x.SetSingleOption(true); },
       {{"secondary", false}, {"spinner", false}}},
      {"two options", [](UIPopup& x) { x.SetSingleOption(false); }, {{"spinner", false}}},
      {"waiting single", [](UIPopup& x) { x.SetWaitingSingleOption(); }, {{"secondary", false}}},
      {"no button",
       [](UIPopup& x) { x.SetNoButton(); },
       {{"primary", false}, {"secondary", false}, {"spinner", false}}},
      {"waiting", [](UIPopup& x) { x.SetWaitingMode(); }, {{"primary", false}, {"secondary", false}}},
      {"no content", [](UIPopup& x) { x.SetNoContentPopup(); }, {{"panel", false}, {"content", false}}},
      {"summary",
       [](UIPopup& x) { x.SetStageSummary(5, 0); },
       {{"title", false}, {"content", false}, {"panel", false}}},
      {"password",
       [](UIPopup& x) { x.SetGetPasswordPopup(nullptr); },
       {{"content", false},
        {"panel", false},
        {"summary", false},
        {"bonus", false},
        {"secondary", false},
        {"spinner", false}}},
      {"all off",
       [](UIPopup& x) { x.DisableAllElements(); },
       {{"title", false},
        {"content", false},
        {"primary", false},
        {"secondary", false},
        {"spinner", false},
        {"input", false},
        {"summary", false},
        {"bonus", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything on first, so each layout shows exactly what it switches.
    for (engine::GameObject* o :
         {&p->TitleLabel->gameObject(), &p->ContentLabel->gameObject(), p->ContentPanel.get(),
          &p->ButtonPrimary->gameObject(), &p->ButtonSecondary->gameObject(),
          &p->WaitingSpinner->gameObject(), &p->InputField->gameObject(), p->StageSummaryTextPanel.get(),
          p->BonusPanel.get(), &p->TimeBonusValueText->gameObject(),
          &p->WrongItemsCollectedValueText->gameObject()})
      o->SetActive(true);
    // The layout runs on a popup with everything on, so an element it fails to switch off shows up
    // as a difference. What a layout would switch on is not proved here, since it is on already.
    c.apply(*p);
    // Seen supplies only the keys here: every value is set to true, then the row's changes are
    // laid over them. A new element in Seen is thus expected on in each row that does not name it.
    std::map<std::string, bool> expected = Seen(*p);
    for (auto& [k, v] : expected) v = true;
    for (auto& [k, v] : c.changes) expected[k] = v;
    EXPECT_EQ(Seen(*p), expected);
  }
}

TEST_F(PopupTest, ALoneButtonSitsInTheMiddleAndAPairSideBySide) {
  // Reads the horizontal offset from the button's anchor, where 0 is the middle, a negative value
  // lies left and a positive one right.
  auto x = [](const engine::Handle<engine::Button>& b) {
    return b->GetComponent<engine::RectTransform>()->anchoredPosition.x;
  };
  p->SetSingleOption(false);
  // Kept to compare with at the end, so the test depends on the side of the button and not on an
  // exact distance.
  const float paired = x(p->ButtonPrimary);
  EXPECT_LT(paired, 0);
  EXPECT_GT(x(p->ButtonSecondary), 0);
  p->SetSingleOption(true);
  EXPECT_EQ(x(p->ButtonPrimary), 0);
  p->SetWaitingSingleOption();
  EXPECT_EQ(x(p->ButtonPrimary), 0);
  // Setting the secondary button alone moves the primary one back from the middle to its place in
  // a pair, without a call to SetSingleOption.
  p->SetSecondary("Cancel", [] {});
  EXPECT_EQ(x(p->ButtonPrimary), paired);
}

TEST_F(PopupTest, SettersChainAndSetTexts) {
  // Comparing addresses proves that the setters return the popup itself and not a copy. The later
  // title replaces the first, while the body text stays even though the last call hides its panel.
  EXPECT_EQ(&p->SetMessage("Title", "Body").SetTitle("New title").SetNoContentPopup(), p);
  EXPECT_EQ(p->TitleLabel->text, "New title");
  EXPECT_EQ(p->ContentLabel->text, "Body");
  // The bonus is shown without needless decimals: 5.0 reads "5" and 2.5 keeps its fraction. The 20
  // and 0 guard against trimming zeros that belong to the number, which would leave "2" or
  // nothing.
  for (auto [bonus, shown] :
       {std::pair{5.0f, "5"}, std::pair{2.5f, "2.5"}, std::pair{0.0f, "0"}, std::pair{20.0f, "20"}}) {
    p->SetStageSummary(bonus, 3);
    EXPECT_EQ(p->TimeBonusValueText->text, shown);
    EXPECT_EQ(p->WrongItemsCollectedValueText->text, "3");
  }
}

TEST_F(PopupTest, ButtonsRunTheirLatestActionThenClick) {
  std::vector<std::string> ran;
  int before = Clicks();
  p->SetPrimary("First", [&] { ran.push_back("first"); });
  p->SetPrimary("Second", [&] { ran.push_back("second"); });
  p->SetSecondary("Other", [&] { ran.push_back("other"); });
  EXPECT_EQ(Clicks() - before, 3);  // each setter clicks once
  EXPECT_EQ(Caption(p->ButtonPrimary), "Second");
  EXPECT_EQ(Caption(p->ButtonSecondary), "Other");
  // Brings both buttons up so that both taps below can land. The click count is taken again
  // afterwards, because the setters above have already added to it.
  p->SetSingleOption(false);
  before = Clicks();
  Press(p->ButtonPrimary);
  Press(p->ButtonSecondary);
  // "first" is missing because a second SetPrimary replaces the action; it does not add another
  // one beside it.
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "other"}));
  EXPECT_EQ(Clicks() - before, 2);

  p->SetPrimary("Empty", nullptr);
  Press(p->ButtonPrimary);  // an empty action is skipped, the click still sounds
  // Counted from the same start as above: two presses, one click from SetPrimary and one from
  // pressing the button with no action make 4.
  EXPECT_EQ(Clicks() - before, 4);

  // The layout call comes last in the chain and decides: the secondary button is hidden even
  // though it was just given a caption.
  p->SetSecondary("Hidden", nullptr).SetSingleOption(true);
  EXPECT_FALSE(p->ButtonSecondary->gameObject().activeSelf());
  // The other way round, setting the primary button after SetNoButton changes its caption and
  // action but does not switch it on. A layout that includes the button has to do that, as
  // SetWaitingSingleOption does next.
  p->SetNoButton().SetPrimary("Still off", nullptr);
  EXPECT_FALSE(p->ButtonPrimary->gameObject().activeSelf());
  p->SetWaitingSingleOption();
  EXPECT_TRUE(p->ButtonPrimary->gameObject().activeSelf());
}

TEST_F(PopupTest, PasswordConfirmCreatesARoomAndClearsTheInput) {
  struct Recorder {
    std::vector<std::pair<std::string, std::string>> rooms;
  } recorder;
  // Stands in for the manager's room creation and records the name and password it is given, so no
  // room service is needed.
  w.ui->DoCreateRoom = [&](const std::string& name, const std::string& password) {
    recorder.rooms.emplace_back(name, password);
  };
  // With a single word in each list, the generated name can only be "JumpingCans".
  RoomNameGenerator::VerbList = {"Jumping"};
  RoomNameGenerator::NounList = {"Cans"};
  bool completed = false;
  p->SetGetPasswordPopup([&] { completed = true; });
  EXPECT_EQ(Caption(p->ButtonPrimary), "Confirm");
  p->InputField->SetText("s3cret");
  EXPECT_EQ(p->GetInputText(), "s3cret");
  // Confirm passes the text on as the password, runs the callback, then leaves the input empty and
  // hidden. The recorded password shows that the text was read before it was cleared.
  p->ButtonPrimary->Click();
  ASSERT_EQ(recorder.rooms.size(), 1u);
  EXPECT_EQ(recorder.rooms[0], (std::pair<std::string, std::string>{"JumpingCans", "s3cret"}));
  EXPECT_TRUE(completed);
  EXPECT_EQ(p->GetInputText(), "");
  EXPECT_FALSE(p->InputField->gameObject().activeSelf());

  // The callback is optional: with null, confirming still creates the room.
  p->SetGetPasswordPopup(nullptr);
  p->ButtonPrimary->Click();  // an empty input makes a room with an empty password
  EXPECT_EQ(recorder.rooms.back().second, "");
  // The lists are static and outlive the test, so the words would otherwise carry over into later
  // ones.
  RoomNameGenerator::VerbList.clear();
  RoomNameGenerator::NounList.clear();
}

TEST_F(PopupTest, ShowIsRefusedWhileTheMainMenuIsVisible) {
  engine::GameObject& menuObject = engine::GameObject::Create("MainMenu");
  auto& menu = menuObject.AddComponent<UIMenu>();
  // The popup's check goes through the manager's MainMenuScreen, so a menu that merely exists in
  // the scene would not be enough. The new menu counts as visible until it is hidden.
  w.ui->MainMenuScreen = engine::Handle<UIMenu>(&menu);
  // The fixture has already shown the popup, so it must be hidden first for the refusal to be
  // visible.
  p->Hide();
  engine::LogCapture log;
  int done = 0;
  p->Show([&] { ++done; });
  EXPECT_TRUE(log.Contains("Menu Is Visible", engine::LogLevel::Info));
  EXPECT_FALSE(p->IsVisible());
  // A refused Show drops its callback rather than keeping it for later: after the second,
  // successful call the count is 1, not 2.
  EXPECT_EQ(done, 0);
  menu.Hide();
  p->Show([&] { ++done; });
  EXPECT_TRUE(p->IsVisible());
  EXPECT_EQ(done, 1);
}

TEST(Popup, ADialogLaidOutBeforeThePopupsFirstFrameKeepsBothButtons) {
  ThrowingWorld w;
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("Fresh");
  UIPopup& fresh = scenes::BuildPopup(canvas.transform());
  fresh.Hide();  // as the scene leaves it: its first frame is still to come
  fresh.SetMessage("Rate us!", "")
      .SetSecondary("Rate the game", nullptr)
      .SetPrimary("Remind me later", nullptr);
  // Chosen before the popup has had a frame. Whatever the popup does on its first frame must leave
  // this layout alone, or the second button would vanish as soon as the dialog appears.
  fresh.SetSingleOption(false);
  fresh.Show();
  // Lets the popup's first frame pass after Show, since checking right away would miss a layout
  // overwritten by it.
  w.e.RunFrames(2);
  EXPECT_TRUE(fresh.ButtonSecondary->gameObject().activeInHierarchy());
  EXPECT_TRUE(fresh.ButtonPrimary->gameObject().activeInHierarchy());
  EXPECT_FALSE(fresh.WaitingSpinner->gameObject().activeInHierarchy());
}

TEST(RoomNames, WordListsSplitAtLineFeedsOnly) {
  // Only the line feed splits: "a\r" keeps its carriage return, and the feed at the end yields a
  // last, empty entry. Word files with Windows line ends would therefore carry the return into
  // their words.
  EXPECT_EQ(engine::TextResources::SplitLines("a\r\nb\n"), (std::vector<std::string>{"a\r", "b", ""}));
  EXPECT_EQ(engine::TextResources::SplitLines("one"), (std::vector<std::string>{"one"}));
}

// The UI manager's dialogs of a single-player game, built on the popup.
class GameScreensTest : public PopupTest {};

TEST_F(GameScreensTest, ObjectiveSummaryAndNextStageDialogs) {
  w.session->CurrentSmashStageType = SmashStageType::Metal;
  w.ui->ShowSummaryScreen(10, 5);
  EXPECT_TRUE(p->IsVisible());
  // The summary takes the place of the HUD, which comes back only once "Next Stage" is pressed.
  EXPECT_FALSE(w.hud->IsVisible());
  EXPECT_EQ(p->TimeBonusValueText->text, "10");
  EXPECT_EQ(p->WrongItemsCollectedValueText->text, "5");
  EXPECT_EQ(Caption(p->ButtonPrimary), "Next Stage");
  EXPECT_TRUE(p->ButtonPrimary->gameObject().activeSelf());
  EXPECT_FALSE(p->ButtonSecondary->gameObject().activeSelf());
  EXPECT_EQ(w.analytics->events.back().name, "OnStageCompleted");

  // "Next Stage" brings the HUD back and the next objective over it.
  std::vector<engine::Handle<SmashStage>> stages;
  // One stage of each type, so the session has stages to move on to. They are handed over before
  // the press, because pressing is what picks the next one.
  for (SmashStageType type : {SmashStageType::Glass, SmashStageType::Metal, SmashStageType::Plastic}) {
    auto& stage = engine::GameObject::Create("Stage").AddComponent<SmashStage>();
    stage.Type = type;
    stages.emplace_back(&stage);
  }
  w.session->SmashStages = stages;
  Press(p->ButtonPrimary);
  EXPECT_TRUE(w.hud->IsVisible());
  ASSERT_TRUE(p->IsVisible());
  // The expected texts are built from the type the session holds after the press, so the test does
  // not depend on which stage comes next. If the name is "Metal", the title must read "Metal
  // Stage".
  const std::string n = ToText(w.session->CurrentSmashStageType);
  EXPECT_EQ(p->TitleLabel->text, n + " Stage");
  EXPECT_EQ(p->ContentLabel->text, "We are collecting " + n + ", smash everything that is NOT " + n);
  EXPECT_EQ(Caption(p->ButtonPrimary), "Got it!");
  // The summary layout had switched the title off and the bonus panel on, so the objective dialog
  // must undo both on the same popup.
  EXPECT_TRUE(p->TitleLabel->gameObject().activeSelf());
  EXPECT_FALSE(p->ButtonSecondary->gameObject().activeSelf());
  EXPECT_FALSE(p->BonusPanel->activeSelf());
}

TEST_F(GameScreensTest, PauseStopsGameTimeWhileTheDialogStaysUsable) {
  // Added before the pause, so that the later tap has a prop to aim at and a missing throw is due
  // to the pause.
  engine::GameObject& can = w.AddProp({"SodaCan", "soda_can (1)"});
  // Hidden first, so that finding it visible proves PauseGame brought it up.
  p->Hide();
  w.ui->PauseGame();
  EXPECT_TRUE(p->IsVisible());
  EXPECT_EQ(p->TitleLabel->text, "Pause");
  EXPECT_EQ(p->ContentLabel->text, "Please return to the game");
  EXPECT_EQ(Caption(p->ButtonPrimary), "Quit to menu");
  EXPECT_EQ(Caption(p->ButtonSecondary), "Return");
  EXPECT_TRUE(p->ButtonSecondary->gameObject().activeSelf());
  const float gameTime = engine::Time::time();
  w.e.RunFrames(30);
  // Exact equality is meant: with game time stopped, 30 frames must add nothing at all, not merely
  // very little.
  EXPECT_EQ(engine::Time::time(), gameTime);  // game time stands still
  w.TapOn(can);
  EXPECT_EQ(w.BallsInFlight(), 0);  // and taps throw nothing
  // Frames and input still run while game time stands still. "Return" hides the dialog, sets the
  // time scale back to 1 and releases the shooter.
  Press(p->ButtonSecondary);        // the dialog still answers
  EXPECT_FALSE(p->IsVisible());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(w.shooter->isPaused);
  // A resumed clock advances only with frames, so a few must pass before it can be compared with
  // the time taken during the pause.
  w.e.RunFrames(3);
  EXPECT_GT(engine::Time::time(), gameTime);
}

}  // namespace
}  // namespace game
