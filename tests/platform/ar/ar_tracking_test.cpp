// The AR tracking stand-in: the scripted tracker that tests drive, the simulated room the window's
// camera scans, and the scene components that put found surfaces on the surface object.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "platform/ar/ar_camera_image.h"
#include "platform/ar/ar_camera_pose.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_tracker_factory.h"
#include "platform/ar/ar_tracker_scripted.h"
#include "platform/ar/ar_tracker_simulated.h"

namespace platform {
namespace {

using engine::Vector3;

// Builds a small AR scene in code: a main camera with its pose and picture components, a session,
// and the surface object, joined by handles. The tracker is a constructor argument, so a derived
// fixture can run the same scene on another one. The constructor runs no frame, which leaves the
// first look of the tracker to the test.
class ArSessionTest : public ::testing::Test {
 protected:
  explicit ArSessionTest(std::unique_ptr<ArTracker> tracker = std::make_unique<ScriptedArTracker>()) {
    // The tracker is moved away here, so the returned pointer is the fixture's only way back to
    // it.
    installed = InstallArTracker(std::move(tracker));
    engine::GameObject& cam = engine::GameObject::Create("Camera");
    cam.tag = "MainCamera";
    // One unit up and 1.8 back, looking at the origin: the ray through the middle of the picture
    // meets a surface reported at {0, 0, 0}.
    cam.transform().SetPosition({0, 1.0f, -1.8f});
    cam.transform().LookAt({0, 0, 0});
    camera = &cam.AddComponent<engine::Camera>();
    pose = &cam.AddComponent<ARCameraPose>();
    image = &cam.AddComponent<ARCameraImage>();
    session = &engine::GameObject::Create("Session").AddComponent<ARSession>();
    session->TrackedCamera = engine::Handle<engine::Camera>(camera);
    plane = &ARSession::CreateSurfacePlane();
    session->SurfacePlane = engine::Handle<engine::GameObject>(plane);
    session->onSurfaceReady.AddListener([this] { ++ready; });
    pose->Session = engine::Handle<ARSession>(session);
  }

  // The cast is unchecked and holds only while the fixture was built with its default tracker; the
  // simulated fixture has an accessor of its own.
  ScriptedArTracker& scripted() { return *static_cast<ScriptedArTracker*>(installed); }
  // What a screen ray through the middle of the picture hits first, or null.
  engine::GameObject* HitInTheMiddle() {
    engine::RaycastHit hit;
    const engine::Vector2 s = e.screenSize();
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({s.x / 2, s.y / 2, 0}), hit)) return nullptr;
    return hit.gameObject;
  }

  // Declared first, so the engine exists before the constructor body creates game objects. The
  // pointers below refer to objects made in its scene, and the fixture deletes none of them.
  engine::Engine e;
  ArTracker* installed = nullptr;
  engine::Camera* camera = nullptr;
  ARCameraPose* pose = nullptr;
  ARCameraImage* image = nullptr;
  ARSession* session = nullptr;
  engine::GameObject* plane = nullptr;
  int ready = 0;
};

TEST_F(ArSessionTest, ASurfaceReportedLiesUnderTheSurfaceObjectAndIsAnnouncedOnce) {
  e.RunFrames(10);
  EXPECT_EQ(HitInTheMiddle(), nullptr) << "no ray hits before a surface is found";
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(scripted().restarts, 1) << "a session starts afresh";

  // A report alone changes nothing in the scene; the session takes it up in the next frame, hence
  // the step before the checks.
  scripted().ReportSurface({"Table Top", {0, 0, 0}, {1.1f, 2.5f}});
  e.Step();
  EXPECT_EQ(ready, 1);
  ASSERT_EQ(session->surfaces().size(), 1u);
  EXPECT_EQ(HitInTheMiddle(), plane);
  EXPECT_EQ(plane->name, "Surface Detector Plane");
  auto* collider = plane->GetComponent<engine::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->isTrigger()) << "props and balls pass it; the game's own rays see through it";
  EXPECT_NEAR(collider->bounds().max().y, 0.0f, 1e-4f) << "its top is the surface";

  // The floor lies 0.75 below the table top and adds to it instead of replacing it, so both
  // colliders and both outlines stay on the one surface object.
  scripted().ReportSurface({"Floor", {0, -0.75f, 1}, {9, 9}});
  e.Step();
  EXPECT_EQ(ready, 1) << "only the first surface is announced";
  EXPECT_EQ(plane->GetComponents<engine::BoxCollider>().size(), 2u) << "a collider each";
  EXPECT_EQ(plane->transform().childCount(), 2) << "and an outline each";
}

TEST_F(ArSessionTest, PausedTrackingNeitherLooksNorMovesTheCamera) {
  e.Step();
  // Taken after one frame with tracking on, so the five paused frames must leave the count exactly
  // here.
  const int looks = scripted().looks;
  session->Pause();
  // The surface and the phone's new pose both arrive during the pause. They are not lost: the
  // single frame after Resume announces the surface and moves the camera.
  scripted().ReportSurface({"Table Top", {0, 0, 0}, {1.1f, 2.5f}});
  scripted().MovePhoneTo({{3, 1, 3}, engine::Quaternion::Identity()});
  e.RunFrames(5);
  EXPECT_EQ(scripted().looks, looks);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(camera->transform().position(), (Vector3{0, 1.0f, -1.8f}));
  session->Resume();
  e.Step();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(camera->transform().position(), (Vector3{3, 1, 3}));
}

TEST_F(ArSessionTest, ASurfaceFoundBehindACoverWaitsUntilTheScanHasBeenSeen) {
  session->CoverPicture();
  scripted().ReportSurface({"Table Top", {0, 0, 0}, {1.1f, 2.5f}});
  e.RunFrames(120);  // the player reads the dialog for two seconds
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(HitInTheMiddle(), nullptr) << "nothing to touch while it is held back";
  session->UncoverPicture();
  // The two runs bracket the limit: 0.1 s before it the surface is still held back, and 0.15 s
  // later, 0.05 s past it, it is announced.
  e.RunGameSeconds(ARSession::kSecondsScanShown - 0.1);
  EXPECT_EQ(ready, 0) << "the scan shows for a moment first";
  e.RunGameSeconds(0.15);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(HitInTheMiddle(), plane);

  session->UncoverPicture();  // a second lift of one cover changes nothing
  EXPECT_FALSE(session->pictureCovered());
}

TEST_F(ArSessionTest, ThePoseSwitchedOffLeavesTheCameraWhereItWasPut) {
  // With the pose component off the tracker's phone still moves, but the camera does not follow.
  // The picture is a separate component and goes on showing until it is switched off itself.
  pose->SetEnabled(false);
  scripted().MovePhoneTo({{3, 1, 3}, engine::Quaternion::Identity()});
  e.RunFrames(3);
  EXPECT_EQ(camera->transform().position(), (Vector3{0, 1.0f, -1.8f}));
  EXPECT_TRUE(ARCameraImage::Showing());
  image->SetEnabled(false);
  EXPECT_FALSE(ARCameraImage::Showing());
}

TEST_F(ArSessionTest, TheOutlinesShowOnlyWhileSomethingPlacesTheBelt) {
  auto& placing = engine::GameObject::Create("Overlay").AddComponent<ShowSurfaceOutlines>();
  placing.Session = engine::Handle<ARSession>(session);
  // Session is set only after AddComponent, so switching off and on lets the component be enabled
  // with its session in place.
  placing.SetEnabled(false);
  placing.SetEnabled(true);
  scripted().ReportSurface({"Table Top", {0, 0, 0}, {1.1f, 2.5f}});
  e.Step();
  ASSERT_EQ(plane->transform().childCount(), 1);
  engine::GameObject& outline = plane->transform().GetChild(0).gameObject();
  EXPECT_TRUE(outline.activeSelf());
  // Here the whole object is deactivated, not the component, and the outline must go out all the
  // same, while its collider stays.
  placing.gameObject().SetActive(false);
  EXPECT_FALSE(outline.activeSelf());
  EXPECT_EQ(HitInTheMiddle(), plane) << "the surface still takes touches";
}

// The simulated room, driven through the engine's input as the window drives it.
class SimulatedTrackerTest : public ArSessionTest {
 protected:
  // Hands the other tracker to the base constructor; the scene stays the same, so the camera
  // already looks at the table from the first frame.
  SimulatedTrackerTest() : ArSessionTest(std::make_unique<SimulatedArTracker>()) {}
  SimulatedArTracker& simulated() { return *static_cast<SimulatedArTracker*>(installed); }
};

TEST_F(SimulatedTrackerTest, TheTableIsFoundAfterAMomentOfLookingAtIt) {
  // The table has to be found between 1.4 and 1.6 s of looking. The check against 1.3 s shows that
  // the time was already being counted, with a little slack for whole frames.
  e.RunGameSeconds(1.4);
  EXPECT_EQ(ready, 0);
  EXPECT_GT(simulated().SecondsLookedAt("Table Top"), 1.3);
  e.RunGameSeconds(0.2);
  ASSERT_EQ(ready, 1);
  EXPECT_EQ(session->surfaces().front().name, "Table Top");
  EXPECT_EQ(HitInTheMiddle(), plane);
}

TEST_F(SimulatedTrackerTest, LookingAtTheCeilingFindsNothing) {
  // From a height of 1 this looks steeply upwards, 4 up for 1.8 ahead. The five seconds are far
  // longer than the table needs when it is in view, so time is not what keeps it from being found.
  camera->transform().LookAt({0, 5, 0});
  e.RunGameSeconds(5);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(simulated().SecondsLookedAt("Table Top"), 0);
}

TEST_F(SimulatedTrackerTest, KeysWalkThePhoneAndTheRightButtonTurnsItInsideTheRoom) {
  engine::InputSimulator input;
  const Vector3 start = camera->transform().position();
  input.PressKey(engine::KeyCode::W);
  e.RunGameSeconds(1.0);
  input.ReleaseKey(engine::KeyCode::W);
  e.Step();
  const Vector3 walked = camera->transform().position() - start;
  EXPECT_NEAR(walked.y, 0.0f, 1e-4f) << "ahead is along the floor, whatever the tilt";
  // One second of walking should cover the speed constant; the tolerance leaves room for a frame
  // more or less.
  EXPECT_NEAR(walked.Magnitude(), SimulatedArTracker::kMetresPerSecond, 0.05f);
  EXPECT_GT(walked.z, 1.0f);

  const float yawBefore = camera->transform().eulerAngles().y;
  // The pointer is brought into place a frame before the press, so only the 40 px moved with the
  // button down count, a quarter of a degree each.
  input.Move({600, 300});
  e.Step();
  input.Press({600, 300}, 1);
  e.Step();
  input.Move({640, 300});  // 40 px to the right: 10 degrees
  e.Step();
  input.Release(1);
  e.Step();
  EXPECT_NEAR(camera->transform().eulerAngles().y - yawBefore, 10.0f, 0.1f);

  // The key is held for ten seconds and the height must still end strictly below the ceiling,
  // which is the floor's height plus that of the room.
  input.PressKey(engine::KeyCode::E);
  e.RunGameSeconds(10);
  EXPECT_LT(camera->transform().position().y,
            simulated().room().floorCenter.y + simulated().room().ceilingHeight);
}

TEST(ArTrackerFactory, NamesPickTheBackendAndAnUnknownOneFindsNothing) {
  engine::Engine e;
  EXPECT_NE(dynamic_cast<SimulatedArTracker*>(MakeArTracker("simulated").get()), nullptr);
  EXPECT_NE(dynamic_cast<NoArTracker*>(MakeArTracker("none").get()), nullptr);
  // An unknown name gives the same tracker type as "none" and not a null pointer, so callers get
  // an object either way.
  EXPECT_NE(dynamic_cast<NoArTracker*>(MakeArTracker("lidar").get()), nullptr);
  EXPECT_NE(dynamic_cast<NoArTracker*>(&DeviceArTracker()), nullptr) << "nothing installed: no AR";
}

}  // namespace
}  // namespace platform
