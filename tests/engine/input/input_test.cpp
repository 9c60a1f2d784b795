// Pointer, touch and key state across frames, as game code reads it through Input.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/input/input_simulator.h"

namespace engine {
namespace {

// Groups the three reads so that one comparison checks them together. The order is down, held, up:
// {true, true, false} is the frame of the press and {false, false, true} the frame of the release,
// where held is already false.
struct ButtonRead {
  bool down, held, up;
  bool operator==(const ButtonRead&) const = default;
};

ButtonRead ReadLeft() {
  return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)};
}

// Runs a test's own code inside the frame, where game code would read Input, instead of between
// steps. The check in Update matters because calling an empty std::function throws.
class UpdateProbe : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// The engine is declared before the simulator, so it is constructed first and destroyed last.
// GoogleTest builds a new fixture for each test, so no button or key state carries over.
class InputTest : public ::testing::Test {
 protected:
  Engine e;
  InputSimulator sim;
};

TEST_F(InputTest, PressHoldReleaseAcrossFrames) {
  sim.Press({100, 200});
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{true, true, false}));
  EXPECT_EQ(Input::mousePosition(), (Vector3{100, 200, 0}));
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{false, true, false}));
  sim.Release();
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{false, false, true}));
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{false, false, false}));
  EXPECT_EQ(Input::mousePosition(), (Vector3{100, 200, 0}));  // the pointer stays where it was released
}

// The release is held back to the second frame but the move is not: the first frame reads as
// pressed and already has the pointer at {30, 40}.
TEST_F(InputTest, PressAndReleaseBeforeOneFrameAreSplitOverTwo) {
  // A quick click delivered in one batch of window events must still be seen as a press.
  sim.Press({10, 10});
  sim.Move({30, 40});
  sim.Release();
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{true, true, false}));
  EXPECT_EQ(Input::mousePosition(), (Vector3{30, 40, 0}));
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{false, false, true}));
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{false, false, false}));
}

TEST_F(InputTest, OtherButtonsAreIndependentAndBadIndicesReadReleased) {
  sim.Press({5, 5}, 1);
  e.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Button 1 is held at this point, so a count of zero shows that touches are not made from
  // whichever button is down.
  EXPECT_EQ(Input::touchCount(), 0);  // only the left button is a touch
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, LeftButtonIsTouchZeroThroughItsPhases) {
  sim.Press({100, 100});
  e.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  sim.Move({110, 95});
  e.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is the new position less the one seen in the frame before: 110 - 100 = 10 and 95 -
  // 100 = -5.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, -5}));
  // No event arrives before this step, so a touch that is still down turns from Moved to
  // Stationary.
  e.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  sim.Release();
  e.Step();
  // The touch is still counted in the frame it ends, so game code can read its Ended phase and
  // last position. It drops out of the count one frame later.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{110, 95}));
  e.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, GetTouchOutOfRangeLogsAndReturnsDefault) {
  LogCapture log;
  e.Step();
  Touch t = Input::GetTouch(0);
  // A real first touch also has finger id 0, so this value alone cannot tell a caller that the
  // index was bad; the logged message does.
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_TRUE(log.ContainsSubstring("out of range"));
}

TEST_F(InputTest, TapIsPressedOneFrameAndReleasedTheNext) {
  sim.Tap({50, 60});
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{true, true, false}));
  e.Step();
  EXPECT_EQ(ReadLeft(), (ButtonRead{false, false, true}));
}

TEST_F(InputTest, KeysDownHeldUp) {
  sim.PressKey(KeyCode::Space);
  // The tap holds press and release in one call, yet A reads down in the first frame and up in the
  // second, while Space stays held until its own release.
  sim.TapKey(KeyCode::A);
  e.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_FALSE(Input::GetKey(KeyCode::B));
  e.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  sim.ReleaseKey(KeyCode::Space);
  e.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::anyKey());
  EXPECT_FALSE(Input::GetKey(KeyCode::None));
  EXPECT_FALSE(Input::GetKey(KeyCode::Count));
}

TEST_F(InputTest, TypedTextAndWheelLastOneFrame) {
  // Events given before one step add up: the text joins in call order to "hej" and the wheel sums
  // to 1 + 2 = 3.
  sim.Type("he");
  sim.Type("j");
  sim.Scroll({0, 1});
  sim.Scroll({0, 2});
  e.Step();
  EXPECT_EQ(Input::inputString(), "hej");
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 3}));
  e.Step();
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 0}));
}

TEST_F(InputTest, ResetInputAxesReleasesEverythingForTheRestOfTheFrameOnly) {
  std::vector<ButtonRead> seenAfterReset;
  std::vector<int> touchesAfterReset;
  auto& go = GameObject::Create("probes");
  // This probe is added first and the test relies on it updating first, so the second probe reads
  // the state left by the reset within the same frame. In the next frame the button is held but
  // not newly down, so no second reset happens.
  go.AddComponent<UpdateProbe>().onUpdate = [] {
    if (Input::GetMouseButtonDown(0)) Input::ResetInputAxes();
  };
  go.AddComponent<UpdateProbe>().onUpdate = [&] {
    seenAfterReset.push_back(ReadLeft());
    touchesAfterReset.push_back(Input::touchCount());
  };
  sim.Press({1, 1});
  sim.PressKey(KeyCode::Return);
  sim.Type("x");
  e.Step();
  ASSERT_EQ(seenAfterReset.size(), 1u);
  EXPECT_EQ(seenAfterReset[0], (ButtonRead{false, false, false}));
  EXPECT_EQ(touchesAfterReset[0], 0);
  // These reads come after the step has returned, so the reset also covers code that runs between
  // this frame and the next.
  EXPECT_FALSE(Input::GetKey(KeyCode::Return));
  EXPECT_EQ(Input::inputString(), "");
  // Next frame the button still held reads as held, and not as a new press.
  e.Step();
  EXPECT_EQ(seenAfterReset[1], (ButtonRead{false, true, false}));
  EXPECT_TRUE(Input::GetKey(KeyCode::Return));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
}

// Uses TEST instead of the fixture, so no Engine is built here and the static reads must cope
// without one.
TEST(InputWithoutEngine, ReadsAsNothingPressed) {
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::inputString(), "");
  Input::ResetInputAxes();  // harmless
}

}  // namespace
}  // namespace engine
