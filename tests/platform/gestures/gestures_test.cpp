// Drags on scene objects: the double that tests drive and the desktop mouse backend.
#include "platform/gestures/gestures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "platform/gestures/gestures_fake.h"
#include "platform/gestures/two_finger_gestures.h"

namespace platform {
namespace {

// Checks drag, pinch and twist gestures on one object in front of one camera, by the events,
// position, rotation and scale they leave behind. The three drag callbacks append to a single
// list, so a test compares the order of events as well as their presence. Some tests call
// FakeGestureSource on a component directly. Others add a GestureRecognizer with the mouse source,
// feed input in and then step the engine, because a gesture shows up there only after a step.
class GestureTest : public ::testing::Test {
 protected:
  GestureTest() {
    engine::GameObject& cam = engine::GameObject::Create("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -5});
    camera = &cam.AddComponent<engine::Camera>();
    engine::GameObject& object = engine::GameObject::Create("Rat");
    object.AddComponent<engine::BoxCollider>();
    body = &object.AddComponent<engine::Rigidbody>();
    // With gravity on, each step would let the body fall and carry the object away from the screen
    // point a test has just taken.
    body->SetUseGravity(false);
    drag = &object.AddComponent<DragGesture>();
    drag->onDragStarted = [this] { events.push_back("start"); };
    drag->onDragCompleted = [this] { events.push_back("completed"); };
    drag->onDragEnded = [this] { events.push_back("end"); };
  }
  // Projects the object's present position, so a test that has moved the object must call this
  // again rather than reuse an earlier point.
  engine::Vector2 Centre() {
    engine::Vector3 p = camera->WorldToScreenPoint(drag->transform().position());
    return {p.x, p.y};
  }

  engine::Engine e;
  engine::Camera* camera = nullptr;
  engine::Rigidbody* body = nullptr;
  DragGesture* drag = nullptr;
  std::vector<std::string> events;
};

TEST_F(GestureTest, ADragCountsAsCompletedOnlyPastItsDistance) {
  const engine::Vector2 c = Centre();
  // 30 pixels fall short of the completion distance, so the drag starts and ends with no
  // "completed" in between.
  FakeGestureSource::Drag(*drag, c, c + engine::Vector2{30, 0});
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  events.clear();
  // Begin, Move and End are called one by one here because the held state can be seen only before
  // the drag ends.
  FakeGestureSource::Begin(*drag, c);
  EXPECT_TRUE(drag->isDragging());
  EXPECT_TRUE(body->isKinematic());  // held by the hand
  FakeGestureSource::Move(*drag, c + engine::Vector2{200, 0});
  EXPECT_GT(drag->transform().position().x, 0.5f);  // follows the pointer
  FakeGestureSource::End(*drag, c + engine::Vector2{200, 0});
  EXPECT_EQ(events, (std::vector<std::string>{"start", "completed", "end"}));
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(drag->isDragging());
}

TEST_F(GestureTest, MouseDragsTheObjectUnderThePointer) {
  engine::GameObject& recognizer = engine::GameObject::Create("Gestures");
  recognizer.AddComponent<GestureRecognizer>(MakeMouseGestureSource());
  e.Step();
  engine::InputSimulator input;
  input.Press({10, 10});  // off the object: nothing starts
  e.Step();
  input.Release();
  e.Step();
  EXPECT_TRUE(events.empty());

  const engine::Vector2 c = Centre();
  input.Press(c);
  e.Step();
  EXPECT_TRUE(events.empty()) << "a press is a tap until the pointer moves";
  input.Move(c + engine::Vector2{40.0f, 0});
  e.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
  // The first 40 pixels are already sent, so i runs from 2: 80, 120, 160 and 200 pixels from the
  // press, one move a frame. The total matches the 200 pixels that complete a drag in the test
  // above.
  for (int i = 2; i <= 5; ++i) {
    input.Move(c + engine::Vector2{40.0f * i, 0});
    e.Step();
  }
  input.Release();
  e.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "completed", "end"}));
}

// A tap on the object is a tap: the drag starts only once the pointer has moved past a few screen
// points, however many pixels a point has.
TEST_F(GestureTest, AMouseDragStartsOnlyPastAFewScreenPoints) {
  engine::GameObject& recognizer = engine::GameObject::Create("Gestures");
  recognizer.AddComponent<GestureRecognizer>(MakeMouseGestureSource());
  e.Step();
  struct Case {
    float pixelsPerPoint;
    float movedPixels;
    bool drags;
  };
  // The threshold lies between 7 and 9 points. At 2 pixels a point, 14 pixels are 7 points and
  // stay a tap, while 18 pixels are 9 points and drag; a threshold counted in pixels would get the
  // 14 pixel case wrong.
  const std::vector<Case> cases = {
      {1, 0, false}, {1, 7, false}, {1, 9, true}, {2, 14, false}, {2, 18, true},
  };
  for (const Case& c : cases) {
    e.pixelsPerPoint = c.pixelsPerPoint;
    events.clear();
    engine::InputSimulator input;
    const engine::Vector2 at = Centre();
    input.Press(at);
    e.Step();
    input.Move(at + engine::Vector2{c.movedPixels, 0});
    e.Step();
    input.Release();
    e.Step();
    // Even the longest move here, 18 pixels, is below the completion distance, so a drag gives
    // "start" and "end" alone.
    const std::vector<std::string> expected =
        c.drags ? std::vector<std::string>{"start", "end"} : std::vector<std::string>{};
    EXPECT_EQ(events, expected) << c.movedPixels << " px at " << c.pixelsPerPoint << " px a point";
    // A case that drags leaves the object off the origin; putting it back gives the next case the
    // same start.
    drag->transform().SetPosition({0, 0, 0});
  }
}

TEST_F(GestureTest, DisablingTheObjectMidDragEndsIt) {
  FakeGestureSource::Begin(*drag, Centre());
  // No End is sent: deactivating the object must itself report the end, and without "completed",
  // so that a listener is not left with an open drag.
  drag->gameObject().SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
}

TEST_F(GestureTest, AStaticObjectTakesNoGesture) {
  auto& pinch = drag->gameObject().AddComponent<PinchGesture>();
  auto& twist = drag->gameObject().AddComponent<TwistGesture>();
  drag->gameObject().isStatic = true;
  // These calls go straight to the components, so the rule for static objects has to hold without
  // the mouse source choosing the target.
  FakeGestureSource::Begin(*drag, Centre());
  FakeGestureSource::Pinch(pinch, 1.5f);
  FakeGestureSource::Twist(twist, 30);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(drag->isDragging());
  EXPECT_EQ(drag->transform().localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(drag->transform().rotation(), engine::Quaternion::Identity());
}

TEST_F(GestureTest, PinchScalesWithinItsLimitsAndTwistTurnsAboutUp) {
  auto& pinch = drag->gameObject().AddComponent<PinchGesture>();
  auto& twist = drag->gameObject().AddComponent<TwistGesture>();
  FakeGestureSource::Pinch(pinch, 1.5f);
  EXPECT_NEAR(drag->transform().localScale().x, 1.5f, 1e-5f);
  // A factor of 10 stops at the upper limit of 2, and the 0.01 below stops at the lower limit of
  // 0.5.
  FakeGestureSource::Pinch(pinch, 10);
  EXPECT_EQ(drag->transform().localScale(), (engine::Vector3{2, 2, 2}));
  FakeGestureSource::Pinch(pinch, 0.01f);
  EXPECT_EQ(drag->transform().localScale(), (engine::Vector3{0.5f, 0.5f, 0.5f}));
  FakeGestureSource::Twist(twist, 90);
  // A positive quarter turn about the up axis takes forward from +z to +x, which fixes the sign of
  // the angle.
  EXPECT_NEAR(drag->transform().forward().x, 1.0f, 1e-5f);
}

TEST_F(GestureTest, LevelAndUpDownDragsKeepToTheirAxis) {
  // The camera is raised and looks down because from height 0 it would see the level plane through
  // the object edge on, and a pointer move up the screen would have no clear place on it.
  camera->transform().SetPosition({0, 2, -5});
  camera->transform().LookAt({0, 0, 0});
  drag->plane = DragPlane::Horizontal;
  const engine::Vector2 c = Centre();
  FakeGestureSource::Drag(*drag, c, c + engine::Vector2{100, 60});
  EXPECT_NEAR(drag->transform().position().y, 0.0f, 1e-4f) << "over the level plane";
  EXPECT_GT(drag->transform().position().x, 0.2f);
  EXPECT_GT(drag->transform().position().z, 0.2f) << "up the screen is away";

  drag->transform().SetPosition({0, 0, 0});
  drag->plane = DragPlane::Vertical;
  FakeGestureSource::Drag(*drag, Centre(), Centre() + engine::Vector2{100, 60});
  // The pointer also moves 100 pixels sideways, yet x and z are compared exactly: a vertical drag
  // leaves them untouched rather than nearly so.
  EXPECT_EQ(drag->transform().position().x, 0.0f);
  EXPECT_EQ(drag->transform().position().z, 0.0f);
  EXPECT_GT(drag->transform().position().y, 0.1f);
}

TEST_F(GestureTest, TheWheelPinchesShiftTwistsAndTwoRecognizersSeeItOnce) {
  auto& pinch = drag->gameObject().AddComponent<PinchGesture>();
  auto& twist = drag->gameObject().AddComponent<TwistGesture>();
  float twisted = 0;
  twist.onTwisted = [&](float degrees) { twisted += degrees; };
  // Two recognizers read the same wheel. Were a notch applied by both, the scale would be
  // kPinchPerNotch squared and the twist below twice kTwistPerNotch.
  for (const char* name : {"Gestures", "MoreGestures"})
    engine::GameObject::Create(name).AddComponent<GestureRecognizer>(MakeMouseGestureSource());
  e.Step();
  engine::InputSimulator input;
  input.Move(Centre());
  input.Scroll({0, 1});
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, kPinchPerNotch, 1e-5f);
  input.PressKey(engine::KeyCode::LeftShift);
  input.Scroll({0, -1});
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, kPinchPerNotch, 1e-5f) << "Shift+wheel twists instead";
  EXPECT_NEAR(twisted, -kTwistPerNotch, 1e-4f);
  // Shift is let go so that the next notch would pinch again if the pointer were still on the
  // object.
  input.ReleaseKey(engine::KeyCode::LeftShift);
  input.Move({5, 5});
  input.Scroll({0, 1});
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, kPinchPerNotch, 1e-5f) << "off the object: nothing";
}

// A touch screen's two fingers: what the touch backend adds between frames is the next frame's, on
// the object between the fingers, and only that frame's.
TEST_F(GestureTest, TwoFingersPinchAndTwistTheObjectBetweenThemOnce) {
  auto& pinch = drag->gameObject().AddComponent<PinchGesture>();
  auto& twist = drag->gameObject().AddComponent<TwistGesture>();
  float twisted = 0;
  twist.onTwisted = [&](float degrees) { twisted += degrees; };
  engine::GameObject::Create("Gestures").AddComponent<GestureRecognizer>(MakeMouseGestureSource());
  e.Step();
  TwoFingerGestures* fingers = TwoFingerGestures::Get();
  ASSERT_NE(fingers, nullptr);
  // The two steps combine before the frame: 1.2 times 1.25 is a scale of 1.5, and 10 plus 5 is a
  // twist of 15 degrees.
  fingers->Add(1.2f, 10, Centre());
  fingers->Add(1.25f, 5, Centre());
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, 1.5f, 1e-5f) << "steps before a frame multiply";
  EXPECT_NEAR(twisted, 15.0f, 1e-4f) << "and add up";
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, 1.5f, 1e-5f) << "a frame without steps changes nothing";

  // One NaN or infinity taken into the running product or sum would spoil the valid steps after
  // it. The zero factor on the next line is finite, but as a scale it would shrink the object to
  // its lower limit.
  fingers->Add(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), Centre());
  fingers->Add(0, 0, Centre());
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, 1.5f, 1e-5f)
      << "no number that is not one reaches the object";
  EXPECT_NEAR(twisted, 15.0f, 1e-4f);

  // 1.5 times 1.3 is 1.95, still under the limit of 2, so an unchanged scale here cannot be the
  // limit at work.
  fingers->Add(1.3f, 20, {5, 5});
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, 1.5f, 1e-5f) << "off the object: nothing";
  EXPECT_NEAR(twisted, 15.0f, 1e-4f);
}

}  // namespace
}  // namespace platform
