// The gyroscope rig in the browser: the page's orientation events turn it as the device's
// gyroscope does; a page without them leaves it as it is.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/device/gyro_control.h"
#include "platform/web/device_orientation.h"

namespace {

using engine::Quaternion;

struct PageGyroRig : ::testing::Test {
  engine::Engine engine;
  std::shared_ptr<platform::OrientationReading> reading = std::make_shared<platform::OrientationReading>();
  engine::GameObject* camGyro = nullptr;
  engine::GameObject* camTarget = nullptr;

  void Build() {
    platform::InstallGyroscope(std::make_unique<platform::OrientationGyroscope>(reading));
    engine::Scene& scene = engine.scenes().DefaultScene();
    camGyro = &scene.CreateGameObject("Cam Gyro");
    camTarget = &scene.CreateGameObject("Cam target", &camGyro->transform());
    scene.CreateGameObject("Camera", &camTarget->transform());
    auto& control = camTarget->AddComponent<game::GyroControl>();
    control.rotLimitMin = {270.5f, 270.5f, 270.5f};
    control.rotLimitMax = {89.5f, 89.5f, 89.5f};
  }
};

TEST_F(PageGyroRig, APageWithoutOrientationEventsLeavesTheRigAsItIs) {
  reading->Update(false, 0, 0, 0, 0);  // a browser that has the event and no sensor
  Build();
  engine.RunFrames(10);
  EXPECT_EQ(camTarget->transform().localRotation(), Quaternion::Identity());
  EXPECT_EQ(camGyro->transform().localRotation(), Quaternion::Identity());
}

TEST_F(PageGyroRig, ThePhoneTurningInThePageTurnsTheRig) {
  reading->Update(true, 0, 80, 0, 0);  // the phone held up, as the page opens
  Build();
  engine.RunFrames(2);
  const Quaternion calibrated = camTarget->transform().localRotation();
  EXPECT_GT(Quaternion::Angle(camGyro->transform().localRotation(), Quaternion::Identity()), 1.0f)
      << "the rig's parent is set up at start";
  reading->Update(true, 25, 70, 0, 0);  // turned to the left and tipped back a little
  engine.RunFrames(1);
  EXPECT_GT(Quaternion::Angle(camTarget->transform().localRotation(), calibrated), 5.0f);
  reading->Update(true, 0, 80, 0, 0);
  engine.RunFrames(1);
  EXPECT_NEAR(Quaternion::Angle(camTarget->transform().localRotation(), calibrated), 0.0f, 0.05f)
      << "back where it was calibrated";
}

}  // namespace
