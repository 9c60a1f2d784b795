// The touch placement of the belt in the real AR scene: scanning, the marker following the finger,
// the play button, the game's screens coming in once and coming back after a reset.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"

#include "engine/core/task.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/scenes/build_list.h"
#include "platform/ar/ar_camera_image.h"
#include "platform/ar/ar_camera_pose.h"
#include "platform/ar/ar_session.h"
#include "tests/game/ar/ar_scene_fixture.h"

namespace game::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

// Drives the AR scene with a simulated finger and a simulated phone, one frame at a time, and
// checks how the placement manager answers. The usual path is FindTheTable, then Hold on a table
// point, which moves the marker and brings up the play button, then Lift and TapPlay, which puts
// the belt where the marker stands. Touches made before the table is found count for nothing, so
// that order matters. The distance tests skip scanning, place the belt at the origin and move the
// phone instead, counting the reports that reach a spy.
class TouchPlacement : public ARSceneFixture {
 protected:
  // A finger down at `at`, held for `frames` frames.
  void Hold(Vector2 at, int frames = 1) {
    // The finger stays down when Hold returns, so later frames still count as a held touch until
    // Lift. A test that goes on to tap a button lifts first.
    input.Press(at);
    e.RunFrames(frames);
  }
  void Lift() {
    // The release gets a frame of its own, so the scene sees the finger up before the next touch
    // begins.
    input.Release();
    e.Step();
  }
  void TapPlay() {
    // The tap is aimed at the middle of the button, so a touch must already have placed the marker
    // and made the button show.
    input.Tap(CentreOf(manager->PlayButton->gameObject()));
    e.RunFrames(3);
  }
  engine::InputSimulator input;
};

TEST_F(TouchPlacement, TheSceneStartsScanningWithTheWarningUpAndTheBeltHidden) {
  ASSERT_EQ(dialogs->shown().size(), 1u);
  EXPECT_EQ(dialogs->shown()[0].title, "Warning");
  EXPECT_EQ(analytics->initializeCount, 1);
  EXPECT_TRUE(log.Contains("Analytics initialised", engine::LogLevel::Info));
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0],
            (platform::RecordingAnalytics::Event{platform::ProgressionStatus::Complete, "OnGameStarted"}));
  EXPECT_EQ(manager->PlacementText->text, "Scan your environment for a game surface");
  EXPECT_TRUE(manager->ScanImage->gameObject().activeSelf());
  EXPECT_FALSE(manager->PlayButton->gameObject().activeSelf());
  EXPECT_FALSE(Object(manager->Conveyor).activeSelf());
  EXPECT_FALSE(Object(manager->ConveyorPreview).activeSelf());
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);
  EXPECT_NE(ConveyorBeltManager::Instance, nullptr) << "the belt has woken, hidden";
  EXPECT_NE(e.scenes().GetSceneByBuildIndex(scenes::kPersistentSceneIndex), nullptr);
}

TEST_F(TouchPlacement, ATouchBeforeASurfaceIsFoundChangesNothing) {
  // The spot is one that works once the table is known, as later tests show, so the missing
  // surface is what makes this touch count for nothing.
  Hold(OnScreen({0, 0, 0.3f}), 3);
  Lift();
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);
  EXPECT_FALSE(manager->PlayButton->gameObject().activeSelf());

  FindTheTable();
  EXPECT_EQ(manager->PlacementText->text, "Touch the surface to select the game area");
  EXPECT_FALSE(manager->ScanImage->gameObject().activeSelf());
}

TEST_F(TouchPlacement, AHeldFingerMovesTheMarkerOnceAndADragMovesItEveryChangedFrame) {
  FindTheTable();
  // Cleared so that the True and False counts below start with the first frame of this touch.
  log.Clear();
  Hold(OnScreen({0.1f, 0, 0.3f}));
  const Vector3 first = Marker().transform().position();
  EXPECT_NEAR(first.x, 0.1f, 0.01f);
  EXPECT_NEAR(first.y, 0.0f, 1e-3f);
  EXPECT_NEAR(first.z, 0.3f, 0.01f);
  EXPECT_TRUE(Marker().activeSelf());
  EXPECT_TRUE(Object(manager->ConveyorPreview).activeSelf());
  EXPECT_FALSE(Object(manager->PlacementTextBox).activeSelf());
  EXPECT_TRUE(manager->PlayButton->gameObject().activeSelf());

  Marker().transform().SetPosition({5, 5, 5});  // moved away: a still finger does not fetch it
  e.RunFrames(4);
  EXPECT_EQ(Marker().transform().position(), (Vector3{5, 5, 5}));
  // A frame with the finger down logs True if the marker was placed and False if the finger had
  // not moved. The press gives one True, the four still frames give four False, and the three
  // moves below bring True to 4.
  EXPECT_EQ(log.Count("True"), 1);
  EXPECT_EQ(log.Count("False"), 4);

  for (float z : {0.05f, 0.0f, -0.1f}) {
    input.Move(OnScreen({0, 0, z}));
    e.Step();
    EXPECT_NEAR(Marker().transform().position().z, z, 0.01f) << "follows the finger";
  }
  EXPECT_EQ(log.Count("True"), 4);
  Lift();
  EXPECT_NEAR(Marker().transform().position().z, -0.1f, 0.01f) << "stays where the finger left it";
}

TEST_F(TouchPlacement, TheMarkerFacesTheWayThePhoneLooks) {
  FindTheTable();
  // The phone stands off to the side, so its heading is atan2(-0.8, 1.7), about -25 degrees. A
  // marker left facing along z would have heading 0 and fail.
  const Vector3 eye{0.8f, 1.0f, -1.5f};
  tracker->MovePhoneTo({eye, engine::Quaternion::LookRotation(Vector3{0, 0, 0.2f} - eye)});
  // The camera takes up the phone's pose when a frame runs, so this step has to come before the
  // touch point is worked out.
  e.Step();
  Hold(OnScreen({0, 0, 0.2f}));
  const Vector3 forward = Marker().transform().forward();
  const Vector3 look = Camera().transform().forward();
  EXPECT_NEAR(forward.y, 0.0f, 1e-4f) << "turned about the vertical only";
  // atan2 of x and z gives the heading alone. The downward tilt of the camera shortens the level
  // part of its forward vector but does not change this angle.
  EXPECT_NEAR(std::atan2(forward.x, forward.z), std::atan2(look.x, look.z), 1e-3f);
}

TEST_F(TouchPlacement, APointerOverTheInterfaceOrOnSomethingElseMovesNothing) {
  FindTheTable();
  engine::Canvas& cover = engine::UIBuilder::CreateCanvas("Cover", 50);
  engine::UIBuilder::CreatePanel(cover.transform(), "Panel");
  Hold(OnScreen({0, 0, 0.3f}), 3);
  Lift();
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);
  // Hidden before the next cases, so that from here on only what the touch ray meets can stop the
  // marker.
  cover.gameObject().SetActive(false);

  // A box standing on the table, between the phone and the spot touched.
  auto& box = engine::GameObject::Create("Box");
  box.transform().SetPosition({0, 0.2f, 0.3f});
  // Centred at height 0.2 and 0.4 tall, the box reaches from the table top to 0.4. The touched
  // spot lies under the middle of its base, so the ray meets the box before the table.
  box.AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
  Hold(OnScreen({0, 0, 0.3f}));
  Lift();
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);

  Hold(OnScreen({0, 2.5f, 6}));  // above the table, at the wall
  Lift();
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);

  engine::Destroy(&box);
  e.Step();
  Hold(OnScreen({0, 0, 0.3f}));
  EXPECT_NEAR(Marker().transform().position().z, 0.3f, 0.01f) << "the same touch, with nothing in the way";
}

TEST_F(TouchPlacement, PlayPlacesTheBeltAndBringsInTheScreensOnceThenShowsThemAgain) {
  FindTheTable();
  Hold(OnScreen({0, 0, 0.3f}));
  Lift();
  TapPlay();
  EXPECT_TRUE(log.Contains("Placement Button clicked", engine::LogLevel::Error));
  EXPECT_FALSE(Object(manager->ConveyorPreview).activeSelf());
  EXPECT_TRUE(Object(manager->Conveyor).activeSelf());
  EXPECT_FALSE(manager->PlayButton->gameObject().activeSelf());
  EXPECT_EQ(manager->PlacementText->text, "Press play to start the game!");
  EXPECT_TRUE(Object(manager->PlacementTextBox).activeSelf());
  EXPECT_FALSE(manager->gameObject().activeSelf());
  EXPECT_FALSE(manager->UI->gameObject().activeSelf());
  EXPECT_EQ(analytics->events.back().name, "OnConveyorPlaced");
  EXPECT_TRUE(manager->hasReset);
  EXPECT_EQ(ScenesNamed("UI"), 1);
  // An assertion that ends the test, because the instance is dereferenced further down.
  ASSERT_NE(UIManager::Instance, nullptr);
  EXPECT_NEAR(ConveyorBeltManager::Instance->transform().position().z, 0.3f, 0.01f)
      << "the belt stands there";

  // The UI manager's reposition button hides it and goes back to choosing a spot: the surface is
  // known already, so the prompt asks for a touch, not for a scan that would never end.
  UIManager::Instance->gameObject().SetActive(false);
  manager->ResetPlacement();
  e.Step();
  EXPECT_EQ(manager->PlacementText->text, "Touch the surface to select the game area");
  EXPECT_FALSE(manager->ScanImage->gameObject().activeSelf());
  EXPECT_FALSE(manager->PlayButton->gameObject().activeSelf());
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);
  EXPECT_TRUE(manager->gameObject().activeSelf());
  EXPECT_TRUE(manager->UI->gameObject().activeSelf());

  // A different spot from the first one, so the belt's final z of -0.1 cannot be left over from
  // the first placement at 0.3.
  Hold(OnScreen({0, 0, -0.1f}));
  Lift();
  TapPlay();
  EXPECT_EQ(ScenesNamed("UI"), 1) << "not loaded a second time";
  // The screens were switched off by hand before the reset, so finding them active shows that the
  // second play turned the loaded ones back on.
  EXPECT_TRUE(UIManager::Instance->gameObject().activeSelf());
  EXPECT_NEAR(ConveyorBeltManager::Instance->transform().position().z, -0.1f, 0.01f);
}

TEST_F(TouchPlacement, TheNudgeButtonsStepTheMarkerAlongItsOwnAxes) {
  FindTheTable();
  Hold(OnScreen({0, 0, 0.3f}));
  Lift();
  const Vector3 before = Marker().transform().position();
  engine::Transform& pad = manager->PlayButton->transform();
  // The nudge buttons are children of the play button and show only while it does, which is why a
  // touch comes first.
  input.Tap(CentreOf(pad.Find("NudgeRight")->gameObject()));
  e.RunFrames(3);
  EXPECT_NEAR((Marker().transform().position() - before).x, 0.1f, 1e-4f);
  input.Tap(CentreOf(pad.Find("NudgeAway")->gameObject()));
  e.RunFrames(3);
  // Still measured from the position before both taps. The step to the right added nothing along
  // z, so the 0.1 is the second tap's alone.
  EXPECT_NEAR((Marker().transform().position() - before).z, 0.1f, 1e-4f);
}

// The watch from a phone at `distance` metres straight in front of the belt.
class TrackingWatch : public TouchPlacement {
 protected:
  // The base setup comes first because it provides the manager. The belt then goes to the origin,
  // so the distance given to StandAt is the distance to the belt.
  void SetUp() override {
    TouchPlacement::SetUp();
    spy = &engine::GameObject::Create("UIManager").AddComponent<TrackingLostSpy>();
    manager->PlaceWithoutScanning({0, 0, 0});
  }
  // This moves only the tracked phone. A frame must run before the camera, and a distance taken
  // from it, follows.
  void StandAt(float distance) { tracker->MovePhoneTo({{0, 0, -distance}, engine::Quaternion::Identity()}); }
  TrackingLostSpy* spy = nullptr;
};

TEST_F(TrackingWatch, OnlyMoreThanSevenAndAHalfMetresCountsAsLost) {
  struct Row {
    float distance;
    int lost;
  };
  // The limit itself is still in range: 7.5 is not lost and 7.51 is.
  for (Row row : {Row{2.0f, 0}, Row{7.4f, 0}, Row{7.5f, 0}, Row{7.51f, 1}, Row{20.0f, 1}}) {
    spy->trackingLost = 0;
    StandAt(row.distance);
    e.Step();
    // Starting the watch runs its first check straight away, before a frame passes. A far row
    // therefore reads 1 at once, and still 1 after three seconds because the watch ends once it
    // has reported.
    engine::Start(manager->CheckTrackingDistance());
    EXPECT_EQ(spy->trackingLost, row.lost) << row.distance << " m, at once";
    e.RunGameSeconds(3);
    EXPECT_EQ(spy->trackingLost, row.lost) << row.distance << " m, after 3 s";
    // The loop of a near row is still waiting here. Left running, it could report in a later far
    // row as well and push that count to 2.
    manager->isTrackingDistance = false;
    e.RunGameSeconds(1.1);  // the loops that went on see the flag and end
  }
}

TEST_F(TrackingWatch, WalkingAwayIsNoticedAtTheNextCheckEvenWhileTimeStandsStill) {
  StandAt(2);
  e.Step();
  engine::Start(manager->CheckTrackingDistance());
  EXPECT_TRUE(manager->isTrackingDistance);
  engine::Time::SetTimeScale(0);  // the game paused: the watch waits in real time
  // At 60 frames a second, 20 and 30 frames make about 0.83 s, short of the one-second wait. The
  // 15 frames after that bring it to about 1.08 s, past the next check.
  e.RunFrames(20);
  StandAt(9);
  e.RunFrames(30);
  EXPECT_EQ(spy->trackingLost, 0) << "still waiting out its second";
  e.RunFrames(15);
  EXPECT_EQ(spy->trackingLost, 1);
  EXPECT_TRUE(manager->isTrackingDistance) << "left set for the popup's answer";
  e.RunFrames(180);
  EXPECT_EQ(spy->trackingLost, 1) << "the watch has ended";
  // The time scale is global, so it is put back for whatever runs next.
  engine::Time::SetTimeScale(1);
}

TEST_F(TrackingWatch, ClearingTheFlagStopsEveryWatchLoop) {
  StandAt(2);
  e.Step();
  engine::Start(manager->CheckTrackingDistance());
  engine::Start(manager->CheckTrackingDistance());
  // Half a second past a check, both loops are waiting again. The flag is cleared before the phone
  // moves away, so their next wake finds it down before the distance can count.
  e.RunGameSeconds(1.5);
  manager->isTrackingDistance = false;
  StandAt(30);
  e.RunGameSeconds(3);
  EXPECT_EQ(spy->trackingLost, 0);
}

TEST_F(TrackingWatch, AWatchWhoseManagerIsGoneEndsQuietly) {
  StandAt(2);
  e.Step();
  // The watch is started through the engine and not on the manager's own object, so its loop can
  // still be waiting when the manager is destroyed.
  engine::Start(manager->CheckTrackingDistance());
  engine::Destroy(&manager->gameObject());
  e.Step();
  StandAt(30);
  e.RunGameSeconds(3);
  EXPECT_EQ(spy->trackingLost, 0);
  for (const engine::LogLine& line : log.Lines())
    EXPECT_EQ(line.text.find("task"), std::string::npos) << line.text;
}

TEST_F(TrackingWatch, TheReadoutShowsTheDistance) {
  StandAt(2.5f);
  e.Step();
  // Hidden first, so that finding it active below shows the readout opened it.
  Object(manager->PlacementTextBox).SetActive(false);
  engine::Start(manager->DebugConveyorDistanceToCamera());
  EXPECT_TRUE(Object(manager->PlacementTextBox).activeSelf());
  EXPECT_EQ(manager->PlacementText->text, "Distance =2.5");
  StandAt(4);
  e.RunFrames(3);
  EXPECT_EQ(manager->PlacementText->text, "Distance =4");
}

TEST_F(TouchPlacement, ARSwitchedOffStaysOffThroughAReset) {
  manager->PlaceWithoutScanning({0, 0, 0});
  manager->DisableAR();
  engine::GameObject& camera = Camera();
  EXPECT_FALSE(manager->AREnabled);
  EXPECT_TRUE(manager->ArController->paused());
  EXPECT_FALSE(camera.GetComponent<platform::ARCameraImage>()->enabled());
  EXPECT_FALSE(camera.GetComponent<platform::ARCameraPose>()->enabled());
  EXPECT_TRUE(Object(manager->Background).activeSelf());
  const engine::Transform& fixed = Object(manager->CameraPositionSetter).transform();
  EXPECT_EQ(camera.transform().position(), fixed.position());
  tracker->MovePhoneTo({{3, 1, 3}, engine::Quaternion::Identity()});
  e.RunFrames(3);
  EXPECT_EQ(camera.transform().position(), fixed.position()) << "the phone no longer moves the camera";

  manager->ResetPlacement();
  e.Step();
  // The flag stays off, while the same reset gives the camera back to the phone and hides the
  // background.
  EXPECT_FALSE(manager->AREnabled);
  EXPECT_TRUE(camera.GetComponent<platform::ARCameraPose>()->enabled());
  EXPECT_FALSE(Object(manager->Background).activeSelf());
}

TEST_F(TouchPlacement, ATouchNearThePhoneKeepsTheWholeOutlineInThePicture) {
  FindTheTable();
  engine::Camera& camera = *Camera().GetComponent<engine::Camera>();
  // The y of this pair is the half depth, measured along the marker's z axis.
  const engine::Vector2 half = ARGamePlaneManager::kFootprintHalf;
  // Two landscape windows of the same shape but different size, then an upright one, where the
  // narrow width leaves the least room at the sides.
  for (Vector2 window : {Vector2{1280, 720}, Vector2{640, 360}, Vector2{360, 640}}) {
    SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
    e.SetScreenSize(window);
    // The table's near part, low in the picture and a little to the right.
    const Vector2 touch{window.x * 0.56f, window.y * 0.15f};
    engine::RaycastHit hit;
    // The same ray the touch will use gives the bare table point, against which the push away from
    // the phone is measured.
    ASSERT_TRUE(engine::Physics::Raycast(camera.ScreenPointToRay({touch.x, touch.y, 0}), hit));
    ASSERT_EQ(hit.gameObject->name, "Surface Detector Plane");
    Hold(touch);
    Lift();
    const Vector3 at = Marker().transform().position();
    EXPECT_GT(at.z, hit.point.z + 0.1f) << "pushed away from the phone";
    // The table ends at z 1.25. Half the outline's depth is added to the marker's centre, so the
    // far side of the outline is what must stay on it.
    EXPECT_LT(at.z + half.y, 1.25f + 0.01f) << "and not past the table's far edge";
    for (float x : {-half.x, half.x})
      for (float z : {-half.y, half.y}) {
        // The corners go through the marker's own transform, so its turn is taken into account.
        const Vector3 p = camera.WorldToScreenPoint(Marker().transform().TransformPoint({x, 0, z}));
        // A point behind the camera can still project to coordinates inside the window, so the
        // depth is checked too.
        EXPECT_GT(p.z, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, window.y);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, window.x);
      }
  }
  // A touch from which the outline already shows stays where it was.
  e.SetScreenSize({1280, 720});
  Hold(OnScreen({0, 0, 0.3f}));
  Lift();
  EXPECT_NEAR(Marker().transform().position().z, 0.3f, 0.01f);
}

TEST_F(TouchPlacement, AFreshCopyOfTheSceneIsTakenOverByTheManagerThatLivesOn) {
  FindTheTable();
  // Set on the living manager as a mark: if it is still true after the load, the manager kept its
  // state.
  manager->isTrackingDistance = true;
  e.scenes().LoadScene(std::string(scenes::kARSceneName));
  e.RunFrames(2);
  EXPECT_EQ(ARGamePlaneManager::Instance, manager);
  EXPECT_TRUE(manager->isTrackingDistance);
  // Ends the test if the handle still points at the old scene's destroyed marker, since the next
  // line reads the marker's position.
  ASSERT_NE(engine::ResolveObject(manager->PositionSetter), nullptr) << "the new scene's marker";
  EXPECT_EQ(Marker().transform().position(), ARGamePlaneManager::kParkedPosition);
  EXPECT_EQ(manager->PlacementText->text, "Scan your environment for a game surface");
  EXPECT_EQ(engine::FindObjectsOfType<ARGamePlaneManager>().size(), 1u);
  AnswerTheWarning();  // the fresh scene greets the player again
  FindTheTable();
  Hold(OnScreen({0, 0, 0.3f}));
  EXPECT_NEAR(Marker().transform().position().z, 0.3f, 0.01f);
}

}  // namespace
}  // namespace game::testing
