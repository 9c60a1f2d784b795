/*
 * Checks a cube that spins and bobs around its starting place and can shrink away. Its start, in
 * the first frame, stores position and scale and draws random motion values, so tests that need
 * known motion set the fields after that frame. CubeHide shrinks the cube over many frames, and
 * enabling it again restores the stored scale, provided a start has stored one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/device/float_cubes.h"

using namespace engine;
using game::FloatCubes;

namespace {

struct FloatCubesTest : ::testing::Test {
  Engine engine;
  GameObject& cube = engine.scenes().DefaultScene().CreateGameObject("Cube");

  FloatCubes& Add(Vector3 position = {1, 2, 3}, Vector3 scale = Vector3::One()) {
    // Place and scale are set before the component is added, because its start records them as the
    // base for bobbing and restoring.
    cube.transform().SetPosition(position);
    cube.transform().SetLocalScale(scale);
    return cube.AddComponent<FloatCubes>();
  }
};

TEST_F(FloatCubesTest, StartRemembersThePlaceAndDrawsItsMotion) {
  FloatCubes& f = Add({1, 2, 3}, {2, 2, 2});
  EXPECT_EQ(f.degreesPerSecond, 15);
  EXPECT_EQ(f.amplitude, 0.5f);
  EXPECT_EQ(f.frequency, 1);
  engine.Step();
  EXPECT_EQ(f.posOffset(), (Vector3{1, 2, 3}));
  EXPECT_EQ(f.startSize(), (Vector3{2, 2, 2}));
  // The drawn turning speed is a whole number, here from 4 to 23.
  EXPECT_EQ(f.degreesPerSecond, std::floor(f.degreesPerSecond));
  EXPECT_GE(f.degreesPerSecond, 4);
  EXPECT_LT(f.degreesPerSecond, 24);
  EXPECT_GE(f.amplitude, 0.3f);
  EXPECT_LE(f.amplitude, 1.0f);
  EXPECT_GE(f.frequency, 0.1f);
  EXPECT_LE(f.frequency, 1.0f);
}

TEST_F(FloatCubesTest, SpinsAboutTheVerticalAndBobsAroundItsStart) {
  cube.transform().SetEulerAngles({30, 0, 0});  // tilted: the spin is still about the world's up
  FloatCubes& f = Add({1, 2, 3});
  engine.Step();
  f.degreesPerSecond = 20;
  f.amplitude = 0.5f;
  f.frequency = 0.25f;
  Quaternion before = cube.transform().rotation();
  engine.RunFrames(30);
  // 20 degrees a second for 30 frames of 1/60 s makes 10 degrees.
  float expectedTurn = 20 * 30 / 60.0f;
  // The turn is multiplied on the left, which applies it about the world's axis even though the
  // cube is tilted.
  Quaternion turned = Quaternion::AngleAxis(expectedTurn, Vector3::Up()) * before;
  EXPECT_NEAR(Quaternion::Angle(cube.transform().rotation(), turned), 0, 0.05f);
  Vector3 p = cube.transform().position();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.z, 3);
  // At frequency 0.25 the sine repeats after 8 s, and y stays between 1.5 and 2.5.
  EXPECT_NEAR(p.y, 2 + 0.5f * std::sin(Time::fixedTime() * 3.1415927f * 0.25f), 1e-5f);
  EXPECT_GT(Time::fixedTime(), 0);
}

TEST_F(FloatCubesTest, ShrinksInOneHundredAndOneStepsThenSitsAtZero) {
  FloatCubes& f = Add();
  engine.Step();
  f.CubeHide();  // the first step runs at once
  int steps = 1;
  float lastX = cube.transform().localScale().x;
  // The limit of 500 ends the loop if the scale never reaches zero.
  while (cube.transform().localScale() != Vector3::Zero() && steps < 500) {
    engine.Step();
    float x = cube.transform().localScale().x;
    // Frames that leave the scale unchanged are not counted, nor is the final jump to exactly
    // zero.
    if (x != lastX && cube.transform().localScale() != Vector3::Zero()) ++steps;
    lastX = x;
  }
  EXPECT_EQ(steps, 101);
  EXPECT_EQ(cube.transform().localScale(), Vector3::Zero());
  engine.RunFrames(5);
  EXPECT_EQ(cube.transform().localScale(), Vector3::Zero());

  cube.SetActive(false);
  cube.SetActive(true);
  EXPECT_EQ(cube.transform().localScale(), Vector3::One());
}

TEST_F(FloatCubesTest, ScaleAlreadyAtOrBelowZeroGoesStraightToZero) {
  // One axis at or below zero is enough: x is negative while y and z are still large.
  FloatCubes& f = Add({0, 0, 0}, {-0.5f, 2, 3});
  engine.Step();
  f.CubeHide();
  EXPECT_EQ(cube.transform().localScale(), Vector3::Zero());
}

TEST_F(FloatCubesTest, FirstEnablingBeforeStartLeavesTheScaleAlone) {
  cube.SetActive(false);
  cube.transform().SetLocalScale({3, 3, 3});
  cube.AddComponent<FloatCubes>();
  cube.SetActive(true);  // OnEnable before any Start
  // No start size is stored yet, so restoring one here would overwrite the scale set above.
  EXPECT_EQ(cube.transform().localScale(), (Vector3{3, 3, 3}));
}

TEST_F(FloatCubesTest, DeactivatingMidShrinkStopsItAndReenablingRestoresFullSize) {
  FloatCubes& f = Add();
  engine.Step();
  f.CubeHide();
  engine.RunFrames(10);
  EXPECT_LT(cube.transform().localScale().x, 1);
  cube.SetActive(false);
  cube.SetActive(true);
  // If the shrinking had survived the deactivation, these frames would make the cube smaller
  // again.
  engine.RunFrames(10);
  EXPECT_EQ(cube.transform().localScale(), Vector3::One());
}

}  // namespace
