// Two dialogs on the game's one popup: the tracking-lost dialog over an objective, a summary or the
// pause, a summary that comes while it is up, the pause under an objective, and a player who
// leaves a game half-way.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/core/task.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "ui_scene_fixture.h"

namespace game {
namespace {

using testing::UISceneTest;

// Drives the game's screens through the inherited fixture and compares what the one popup shows
// before, during and after a second dialog. Tests call ShowTrackingLost() directly and step a
// frame before reading the popup. What was covered can only be judged after the top dialog is
// answered, so most checks come in pairs around a tap. Throws and time are checked separately,
// because a dialog can hold throws while the clock runs.
class DialogsMeet : public UISceneTest {
 protected:
  // False when the panel is missing and also when a parent is inactive, so true means that the
  // panel really shows.
  bool BackPanelOn() const { return popup->BackPanel && popup->BackPanel->activeInHierarchy(); }
  // Ends the stage through the session, without throwing at props. The step lets the summary reach
  // the popup, or queue behind the dialog already there.
  void ClearTheStage() {
    SmashSessionController::Instance->StopSessionAndShowSummaryPopup();
    e.Step();
  }
  SmashSessionController& Session() { return *SmashSessionController::Instance; }
};

// The phone, and the fixed camera that stands in for it once AR is off, 20 m from the belt.
class TrackingLostAnswers : public DialogsMeet {
 protected:
  // Both cameras move, so that after "Disable AR" the watch cannot fall silent merely because the
  // fixed camera stands near the belt. A camera that does not resolve is skipped, but the preview
  // is dereferenced unchecked and has to exist.
  void StandFarFromTheBelt() {
    const engine::Vector3 far =
        engine::ResolveObject(ar->ConveyorPreview)->transform().position() + engine::Vector3{0, 0, 20};
    for (engine::ObjectHandle camera : {ar->MainCamera, ar->CameraPositionSetter})
      if (engine::GameObject* object = engine::ResolveObject(camera)) object->transform().SetPosition(far);
  }
  void Watch() { engine::Start(ar->CheckTrackingDistance(), "CheckTrackingDistance"); }
  // The title alone would not tell whether the popup is on screen, hence both conditions.
  bool TrackingLostUp() const { return popup->IsVisible() && PopupTitle() == "AR Tracking Lost"; }
};

TEST_F(TrackingLostAnswers, CancelWatchesAgainAndDisableAREndsTheWatchForGood) {
  StartGame();
  Play();
  StandFarFromTheBelt();
  Watch();
  e.RunGameSeconds(1.5);
  ASSERT_TRUE(TrackingLostUp());
  Tap("Cancel");
  e.RunGameSeconds(1.5);
  EXPECT_TRUE(TrackingLostUp()) << "after \"Cancel\" the watch goes on, and the phone is still far";
  Tap("Disable AR");
  // Well beyond the 1.5 s in which the dialog came back after "Cancel", so a watch still running
  // would have shown it again.
  e.RunGameSeconds(5);
  EXPECT_FALSE(TrackingLostUp()) << "the fixed camera is no phone to lose";
  EXPECT_FALSE(ar->isTrackingDistance);
  EXPECT_FALSE(ThrowsHeld());
}

TEST_F(TrackingLostAnswers, SwitchingAROffFromTheMenuEndsTheWatch) {
  Watch();
  e.RunGameSeconds(1.5);
  ASSERT_TRUE(ar->isTrackingDistance);
  Tap(ui->DisableARButton.get());
  ASSERT_FALSE(ar->AREnabled);
  // Moved only after AR is off: the watch starts within range and has to end because of the
  // switch, not because a loss was reported.
  StandFarFromTheBelt();
  engine::LogCapture log;
  e.RunGameSeconds(3);
  EXPECT_FALSE(ar->isTrackingDistance);
  // Over the menu the dialog is refused with this log line and the popup stays hidden either way,
  // so only the missing line shows that no attempt was made.
  EXPECT_FALSE(log.ContainsSubstring("Menu Is Visible")) << "no tracking-lost dialog tried over the menu";
  // A watch asked for later, by a login say, ends at once with AR off.
  Watch();
  e.Step();
  EXPECT_FALSE(ar->isTrackingDistance);
}

TEST_F(DialogsMeet, TrackingLostOverAWaitingObjectiveGivesTheObjectiveBack) {
  StartGame();
  const std::string objective = PopupTitle();
  ui->ShowTrackingLost();
  e.Step();
  EXPECT_EQ(PopupTitle(), "AR Tracking Lost");
  EXPECT_TRUE(BackPanelOn());
  // The objective's own button has to go while it is covered, or a tap could confirm an objective
  // the player cannot read.
  EXPECT_EQ(ButtonCaptioned("Got it!"), nullptr);
  Tap("Cancel");
  EXPECT_EQ(PopupTitle(), objective);
  // The back panel comes and goes with the tracking-lost dialog; the objective shows without it.
  EXPECT_FALSE(BackPanelOn());
  EXPECT_TRUE(popup->ContentLabel->gameObject().activeInHierarchy()) << "the objective's text is back";
  EXPECT_TRUE(ThrowsHeld()) << "no throws before the objective is confirmed";
  Play();
  EXPECT_FALSE(ThrowsHeld());
  EXPECT_TRUE(ui->HUDScreen->IsVisible());
}

TEST_F(DialogsMeet, TrackingLostOverTheSummaryDisablesARAndGivesTheSummaryBack) {
  StartGame();
  Play();
  e.RunGameSeconds(1);
  ClearTheStage();
  ASSERT_TRUE(popup->StageSummaryTextPanel->activeInHierarchy());
  // Kept to compare after the dialog: the summary has to come back with the same figures, not
  // empty or counted anew.
  const std::string bonus = popup->TimeBonusValueText->text;
  ui->ShowTrackingLost();
  e.Step();
  ASSERT_EQ(PopupTitle(), "AR Tracking Lost");
  Tap("Disable AR");
  EXPECT_FALSE(ar->AREnabled);
  EXPECT_FALSE(ui->DisableARButton->gameObject().activeSelf());
  EXPECT_FALSE(ui->RePositionConveyorButton->gameObject().activeSelf());
  EXPECT_TRUE(popup->StageSummaryTextPanel->activeInHierarchy());
  EXPECT_TRUE(popup->BonusPanel->activeInHierarchy());
  EXPECT_EQ(popup->TimeBonusValueText->text, bonus);
  EXPECT_TRUE(ThrowsHeld());
  // Shows that the restored summary still works: its button leads on to the next objective.
  Tap("Next Stage");
  EXPECT_TRUE(PopupTitle().ends_with(" Stage"));
  Play();
}

TEST_F(DialogsMeet, ASummaryThatComesWhileTrackingIsLostWaitsBehindIt) {
  StartGame();
  Play();
  ui->ShowTrackingLost();
  e.Step();
  EXPECT_TRUE(ThrowsHeld()) << "the game controller is paused";
  ClearTheStage();  // the clock goes on under the dialog, and the stage can end
  EXPECT_EQ(PopupTitle(), "AR Tracking Lost") << "the summary waits";
  // Tells a summary that is queued from one that was lost, which the popup's title cannot do.
  EXPECT_TRUE(ui->isDialogWaiting());
  Tap("Cancel");
  EXPECT_TRUE(popup->StageSummaryTextPanel->activeInHierarchy());
  // Answering the tracking-lost dialog ends its own hold on throws, yet the summary now on show
  // keeps them held until "Next Stage" and the objective are answered.
  EXPECT_TRUE(ThrowsHeld()) << "throws wait for the summary's answer";
  EXPECT_FALSE(ui->HUDScreen->IsVisible());
  Tap("Next Stage");
  Play();
  EXPECT_FALSE(ThrowsHeld());
}

TEST_F(DialogsMeet, TrackingLostOverThePauseGivesThePauseBackWithTimeStillStopped) {
  StartGame();
  Play();
  Tap(ui->HUDScreen->Pause.get());
  ASSERT_EQ(PopupTitle(), "Pause");
  ui->ShowTrackingLost();
  e.Step();
  // The desktop's Escape answers the pause only: the tracking-lost dialog over it waits for a tap.
  EXPECT_FALSE(ui->isPauseShown());
  // With another dialog on top this returns false and leaves everything as it was; the pause below
  // is neither answered nor dropped.
  EXPECT_FALSE(ui->ReturnFromPause());
  EXPECT_NE(PopupTitle(), "Pause");
  Tap("Cancel");
  EXPECT_EQ(PopupTitle(), "Pause");
  EXPECT_TRUE(popup->ContentLabel->gameObject().activeInHierarchy());
  // "Cancel" answers the upper dialog only. If it set the time scale back to 1, the game would run
  // on behind the pause.
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(ThrowsHeld());
  EXPECT_TRUE(ui->isPauseShown());
  Tap("Return");
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(ThrowsHeld());
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_FALSE(ui->ReturnFromPause());  // nothing to answer any more
}

TEST_F(DialogsMeet, ThePauseUnderAnObjectiveReturnsToTheObjective) {
  StartGame();
  Play();
  ClearTheStage();
  Tap("Next Stage");
  const std::string next = PopupTitle();
  ASSERT_TRUE(next.ends_with(" Stage"));
  ASSERT_TRUE(Reachable(ui->HUDScreen->Pause.get())) << "the HUD's pause button lies beside the dialog";
  Tap(ui->HUDScreen->Pause.get());
  EXPECT_EQ(PopupTitle(), "Pause");
  // Had this press stacked a second pause, the single "Return" below would uncover "Pause" again
  // instead of the objective.
  Tap(ui->HUDScreen->Pause.get());  // a second press changes nothing
  EXPECT_EQ(PopupTitle(), "Pause");
  Tap("Return");
  EXPECT_EQ(PopupTitle(), next);
  // Time and throws are released separately: "Return" sets the clock running again, while the
  // objective still holds the throws.
  EXPECT_TRUE(ThrowsHeld());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  Play();
  EXPECT_FALSE(ThrowsHeld());
}

TEST_F(DialogsMeet, EscapeFromAPauseOverAnObjectiveGoesBackToTheObjectiveAsReturnDoes) {
  StartGame();
  Play();
  ClearTheStage();
  Tap("Next Stage");
  const std::string next = PopupTitle();
  Tap(ui->HUDScreen->Pause.get());
  ASSERT_EQ(PopupTitle(), "Pause");
  // True means that a pause was on show and has been answered; the same call gives false when
  // there is none.
  ASSERT_TRUE(ui->ReturnFromPause());
  EXPECT_EQ(PopupTitle(), next);
  EXPECT_TRUE(ThrowsHeld());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(ui->isPauseShown());
}

TEST_F(DialogsMeet, TrackingLostOverTheMainMenuIsRefusedAndLeavesNothingBehind) {
  ui->ShowTrackingLost();
  e.Step();
  EXPECT_TRUE(log.Contains("Menu Is Visible", engine::LogLevel::Info));
  EXPECT_FALSE(popup->IsVisible());
  // The panel's own flag is read, because under a hidden popup activeInHierarchy() is false in any
  // case. A panel left on here would turn up behind the next dialog.
  EXPECT_FALSE(popup->BackPanel->activeSelf());
  EXPECT_FALSE(ui->isTrackingLostShown());
  StartGame();
  EXPECT_TRUE(popup->ContentLabel->gameObject().activeInHierarchy()) << "the objective shows whole";
  ui->ShowTrackingLost();
  e.Step();
  // A refusal that left the dialog marked as shown or waiting would block this second call.
  EXPECT_EQ(PopupTitle(), "AR Tracking Lost") << "the next loss is shown";
}

TEST_F(DialogsMeet, QuittingHalfWayUnloadsTheGameClearsTheBeltAndTheNextGameStarts) {
  StartGame();
  Play();
  // Without a prop on the belt the later check for an empty belt would pass with nothing cleared.
  ASSERT_TRUE(
      WaitFor([&] { return ConveyorBeltManager::Instance->PropsOnBelt->transform().childCount() > 0; }));
  MainControllerMultiplayer::Instance->RatDragStarted();  // quit during the rat's shot denial
  Tap(ui->HUDScreen->Pause.get());
  Tap("Quit to menu");
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible());
  EXPECT_TRUE(ui->BackgroundPanel->IsVisible());
  EXPECT_FALSE(ui->HUDScreen->IsVisible());
  EXPECT_FALSE(popup->IsVisible());
  // The screens have changed by the end of the tap, but the unloaded level and the emptied belt
  // are checked a frame later.
  e.Step();
  EXPECT_FALSE(LevelLoaded());
  EXPECT_EQ(ConveyorBeltManager::Instance->PropsOnBelt->transform().childCount(), 0);
  ASSERT_TRUE(WaitFor([&] { return Advert() != nullptr; }, 60)) << "quitting from the pause shows an advert";
  // Waited for separately, since the advert can be up before its "Close" button is.
  ASSERT_TRUE(WaitFor([&] { return ButtonCaptioned("Close") != nullptr; }));
  Tap("Close");

  StartGame();
  EXPECT_TRUE(LevelLoaded());
  Play();
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot()) << "the old game's shot denial is gone";
  // The target is static and so could outlive the level; a new game must not begin aiming at a
  // prop of the old one.
  EXPECT_FALSE(ShootScriptMultiplayer::Target());
  EXPECT_FALSE(ui->isDialogWaiting());
}

}  // namespace
}  // namespace game
