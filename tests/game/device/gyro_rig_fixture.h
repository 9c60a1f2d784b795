// A gyroscope rig on a scripted gyroscope: "Cam Gyro" / "Cam target" (GyroControl) / "Camera".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/device/gyro_control.h"
#include "platform/gyroscope/gyroscope_fake.h"

namespace devicetest {

// Angles equal on the circle, within eps degrees.
inline ::testing::AssertionResult AngleNear(float actual, float expected, float eps = 0.05f) {
  float d = std::fmod(std::fabs(actual - expected), 360.0f);
  if (d > 180.0f) d = 360.0f - d;
  if (d <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360)";
}

// The device attitude whose engine-frame Euler angles are `sceneEuler`.
inline engine::Quaternion DeviceAttitudeFor(engine::Vector3 sceneEuler) {
  return game::GyroControl::GyroToSceneFrame(engine::Quaternion::Euler(sceneEuler));
}

struct GyroRigTest : ::testing::Test {
  engine::LogCapture log;
  engine::Engine engine;
  engine::Scene& scene = engine.scenes().DefaultScene();
  platform::FakeGyroscope* gyro = nullptr;
  engine::GameObject* camGyro = nullptr;
  engine::GameObject* camTarget = nullptr;
  engine::GameObject* camera = nullptr;
  game::GyroControl* control = nullptr;

  void SetUp() override {
    auto fake = std::make_unique<platform::FakeGyroscope>();
    gyro = fake.get();
    platform::InstallGyroscope(std::move(fake));
    camGyro = &scene.CreateGameObject("Cam Gyro");
    camTarget = &scene.CreateGameObject("Cam target", &camGyro->transform());
    camera = &scene.CreateGameObject("Camera", &camTarget->transform());
    control = &camTarget->AddComponent<game::GyroControl>();
  }

  // Wide limits that clamp nothing in the cases below.
  void OpenLimits() {
    control->rotLimitMin = {270.5f, 270.5f, 270.5f};
    control->rotLimitMax = {89.5f, 89.5f, 89.5f};
  }
  void CalibrateAt(engine::Vector3 sceneEuler) {
    gyro->deviceAttitude = DeviceAttitudeFor(sceneEuler);
    engine.Step();  // Start calibrates, then the first Update runs
  }
  void Turn(engine::Vector3 sceneEuler) { gyro->deviceAttitude = DeviceAttitudeFor(sceneEuler); }
};

}  // namespace devicetest
