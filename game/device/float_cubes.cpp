/*
 * Start records the resting place and size and picks a random spin, height and tempo. Update then
 * sets the height from a sine about the recorded place, so errors don't add up over time. Hiding
 * runs a named routine that shrinks the scale, and enabling the object brings the recorded size
 * back.
 */
#include "game/device/float_cubes.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"

namespace game {

FloatCubes::FloatCubes() {
  RegisterRoutine("CubeScale", [this] { return CubeScale(); });
}

void FloatCubes::Start() {
  startSize_ = transform().localScale();
  posOffset_ = transform().position();
  degreesPerSecond = static_cast<float>(engine::Random::Range(4, 24));
  amplitude = engine::Random::Range(0.3f, 1.0f);
  frequency = engine::Random::Range(0.1f, 1.0f);
}

void FloatCubes::Update() {
  transform().Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}, engine::Space::World);
  tempPos_ = posOffset_;
  // One full bob takes 2 / frequency seconds, so a frequency of 0.5 gives 4 seconds.
  tempPos_.y += amplitude * std::sin(engine::Time::fixedTime() * 3.1415927f * frequency);
  transform().SetPosition(tempPos_);
}

void FloatCubes::OnEnable() {
  // Before the first start there is no size to come back to.
  if (startSize_ != engine::Vector3::Zero()) transform().SetLocalScale(startSize_);
}

void FloatCubes::CubeHide() {
  StartRoutine("CubeScale");
}

engine::Routine FloatCubes::CubeScale() {
  while (transform().localScale().x > 0) {
    transform().SetLocalScale(transform().localScale() - engine::Vector3{0.01f, 0.01f, 0.01f});
    co_await engine::WaitForSeconds(0.01);
  }
  // The last step can overshoot below zero, which would leave a tiny mirrored object.
  transform().SetLocalScale(engine::Vector3::Zero());
}

}  // namespace game
