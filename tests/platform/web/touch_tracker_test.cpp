// Fingers on the page's canvas: the first is the pointer, two pinch and twist.
#include "platform/web/touch_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace platform {
namespace {

using engine::Vector2;
using Kind = TouchAction::Kind;
using Actions = std::vector<TouchAction>;

// Members left out of the braces keep their defaults, so these builders spell out just the kind
// and the place.
TouchAction Down(Vector2 at) {
  return {.kind = Kind::PointerDown, .position = at};
}
TouchAction MoveTo(Vector2 at) {
  return {.kind = Kind::PointerMove, .position = at};
}
TouchAction Up(Vector2 at) {
  return {.kind = Kind::PointerUp, .position = at};
}

// Each test gets a fresh fixture and so a tracker with no fingers down; finger ids may repeat
// between tests without clashing.
class TouchTrackerTest : public ::testing::Test {
 protected:
  // The tracker takes a list because one browser event can carry several fingers. These helpers
  // wrap a single finger; a test that needs two in one event calls touches directly.
  Actions Start(long id, Vector2 at) { return touches.Start({{id, at}}); }
  Actions Move(long id, Vector2 at) { return touches.Move({{id, at}}); }
  Actions End(long id, Vector2 at) { return touches.End({{id, at}}); }
  // The one pinch-and-twist step a move gave.
  TouchAction Step(const Actions& actions) {
    // EXPECT is used because an ASSERT can't return from a function with a result. The next checks
    // therefore guard against an empty list, and a default action is returned instead of reading
    // past the end.
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_TRUE(!actions.empty() && actions[0].kind == Kind::PinchTwist);
    return actions.empty() ? TouchAction{} : actions[0];
  }

  TouchTracker touches;
};

TEST_F(TouchTrackerTest, OneFingerIsThePointer) {
  EXPECT_EQ(Start(7, {100, 200}), Actions{Down({100, 200})});
  EXPECT_EQ(Move(7, {120, 190}), Actions{MoveTo({120, 190})});
  EXPECT_EQ(Move(7, {120, 190}), Actions{}) << "a move to where it is says nothing";
  EXPECT_EQ(End(7, {125, 185}), Actions{Up({125, 185})});
  EXPECT_EQ(touches.fingers(), 0);
  EXPECT_EQ(Start(8, {10, 10}), Actions{Down({10, 10})}) << "the next finger is the pointer again";
}

TEST_F(TouchTrackerTest, TwoFingersPinchAndTwistWhileThePointerHoldsStill) {
  ASSERT_EQ(Start(1, {100, 100}), Actions{Down({100, 100})});
  EXPECT_EQ(Start(2, {200, 100}), Actions{}) << "the second finger presses nothing";
  EXPECT_TRUE(touches.pinching());

  // Finger 1 stays at (100, 100), so the distance grows from 100 to 200 and the factor is 200 /
  // 100 = 2. The middle is ((100 + 300) / 2, 100) = (200, 100).
  TouchAction spread = Step(Move(2, {300, 100}));
  EXPECT_NEAR(spread.pinchFactor, 2.0f, 1e-5f);
  EXPECT_NEAR(spread.twistDegrees, 0.0f, 1e-4f);
  EXPECT_EQ(spread.position, (Vector2{200, 100})) << "about the point between the fingers";

  // A quarter turn counter-clockwise on the screen (y up) at the same distance.
  TouchAction turn = Step(Move(2, {100, 300}));
  // Finger 2 goes from 200 to the right of finger 1 to 200 above it: the distance is unchanged and
  // the direction turns from 0 to 90 degrees, reported with the sign reversed.
  EXPECT_NEAR(turn.pinchFactor, 1.0f, 1e-5f);
  EXPECT_NEAR(turn.twistDegrees, -90.0f, 1e-3f) << "clockwise is positive";

  // Both fingers move 50 towards each other, so the distance drops from 200 to 100. Handling them
  // one by one would give two steps, which Step refuses.
  TouchAction both = Step(touches.Move({{1, {100, 150}}, {2, {100, 250}}}));
  EXPECT_NEAR(both.pinchFactor, 0.5f, 1e-5f) << "one step for fingers that moved in one event";

  // Finger 1 has moved to (100, 150) and lifts at (90, 160), yet the release is at (100, 100), the
  // last place the pointer was reported.
  EXPECT_EQ(End(1, {90, 160}), Actions{Up({100, 100})}) << "the pointer lets go where it held still";
  EXPECT_FALSE(touches.pinching());
  EXPECT_EQ(Move(2, {150, 250}), Actions{}) << "the finger left behind does not jump the pointer";
  EXPECT_EQ(Start(3, {400, 400}), Actions{}) << "nor does a new one before every finger is up";
  End(2, {150, 250});
  End(3, {400, 400});
  // Fingers 2 and 3 had to end first; with none left down, the next one presses again.
  EXPECT_EQ(Start(4, {50, 50}), Actions{Down({50, 50})});
}

TEST_F(TouchTrackerTest, TheSecondFingerLiftingFirstLeavesThePointerHeldUntilItLifts) {
  Start(1, {100, 100});
  Start(2, {200, 100});
  Step(Move(2, {250, 100}));
  EXPECT_EQ(End(2, {250, 100}), Actions{});
  // Finger 1 is alone now but was part of a pinch, so its moves stay silent and the release below
  // still uses the place of the press.
  EXPECT_EQ(Move(1, {300, 300}), Actions{}) << "no drag starts from the end of a pinch";
  EXPECT_EQ(End(1, {300, 300}), Actions{Up({100, 100})});
}

TEST_F(TouchTrackerTest, AThirdFingerAndUnknownFingersChangeNothing) {
  Start(1, {100, 100});
  Start(2, {200, 100});
  EXPECT_EQ(Start(3, {500, 500}), Actions{});
  EXPECT_EQ(Move(3, {600, 600}), Actions{}) << "not part of the pinch";
  EXPECT_EQ(Move(9, {1, 1}), Actions{});
  EXPECT_EQ(End(9, {1, 1}), Actions{}) << "a touch that never started ends nothing";
  // The distance from finger 1 goes from 100 to 200. The factor would differ if finger 3 or finger
  // 9 had taken a place in the pair.
  EXPECT_NEAR(Step(Move(2, {300, 100})).pinchFactor, 2.0f, 1e-5f) << "the pair is still the first two";
}

TEST_F(TouchTrackerTest, ATurnThroughTheBackOfTheCircleIsASmallStep) {
  Start(1, {0, 0});
  // Points on a circle of radius 100 around finger 1 at the origin, so that the angle changes
  // while the distance doesn't.
  const auto at = [](float degrees) {
    return Vector2{100 * std::cos(degrees * engine::kDegToRad), 100 * std::sin(degrees * engine::kDegToRad)};
  };
  Start(2, at(179));
  // Subtracting the angles gives -179 - 179 = -358 degrees, but the short way round is 2 degrees
  // counter-clockwise, hence -2. Without wrapping, the board would spin almost a full turn.
  EXPECT_NEAR(Step(Move(2, at(-179))).twistDegrees, -2.0f, 1e-2f);
  EXPECT_NEAR(Step(Move(2, at(179))).twistDegrees, 2.0f, 1e-2f);
}

TEST_F(TouchTrackerTest, FingersOnOneSpotGiveNoNumberThatIsNotOne) {
  Start(1, {100, 100});
  Start(2, {100, 100});  // no distance to begin from
  // The first target is where the finger already is, and the next ones part the fingers from zero
  // distance. A move may give no action here; whatever it gives must be finite, with a factor
  // above zero.
  for (const Vector2 to : {Vector2{100, 100}, Vector2{140, 100}, Vector2{180, 100}}) {
    for (const TouchAction& a : Move(2, to)) {
      EXPECT_TRUE(std::isfinite(a.pinchFactor) && a.pinchFactor > 0);
      EXPECT_TRUE(std::isfinite(a.twistDegrees));
    }
  }
  // The last move left the fingers 80 apart and this one makes it 160, so the factor is 2. The
  // zero distance at the start no longer plays a part.
  EXPECT_NEAR(Step(Move(2, {260, 100})).pinchFactor, 2.0f, 1e-5f) << "measured from where they parted";
}

TEST_F(TouchTrackerTest, ACancelledTouchEndsLikeALiftedOne) {
  Start(5, {10, 20});
  Move(5, {30, 40});
  EXPECT_EQ(touches.End({{5, {30, 40}}}), Actions{Up({30, 40})});
  EXPECT_EQ(touches.fingers(), 0);
}

}  // namespace
}  // namespace platform
