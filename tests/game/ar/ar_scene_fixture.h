// The AR scene from its real builder on the virtual clock, with the scripted tracker, recording
// dialogs and analytics, and a UI manager that records the tracking-lost popup instead of showing
// one. The placement the `placement` setting picks is the fixture's `guided`.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "game/ui/ui_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_fake.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_tracker_scripted.h"
#include "platform/dialogs/dialogs_fake.h"

namespace game::testing {

// Counts the calls and never calls the base method, so no popup code runs. The fixture does not
// create it: a test adds it to an object itself and sets the count back to 0 between cases.
class TrackingLostSpy : public UIManager {
 public:
  int trackingLost = 0;
  void ShowTrackingLost() override { ++trackingLost; }
};

class ARSceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::Instance().Set("placement", guided ? "guided" : "touch");
    dialogs = std::make_shared<platform::RecordingDialogService>();
    platform::SetDialogService(dialogs);
    analytics = std::make_shared<platform::RecordingAnalytics>();
    platform::Analytics::Install(analytics);
    tracker = static_cast<platform::ScriptedArTracker*>(
        platform::InstallArTracker(std::make_unique<platform::ScriptedArTracker>()));
    scenes::InstallGameScenes(e);
    e.scenes().LoadSceneNow(scenes::kARSceneIndex);
    manager = ARGamePlaneManager::Instance;
    ASSERT_NE(manager, nullptr);
    e.Step();
    AnswerTheWarning();
  }
  // "Okay" on the safety warning, and the moment of scanning the player sees before a surface
  // found behind it is announced.
  void AnswerTheWarning() {
    dialogs->Press("Okay");
    e.RunGameSeconds(platform::ARSession::kSecondsScanShown);
  }
  void TearDown() override {
    platform::SetDialogService(nullptr);
    engine::Settings::Instance().Set("placement", "touch");
  }

  engine::GameObject& Object(engine::ObjectHandle handle) {
    engine::GameObject* o = engine::ResolveObject(handle);
    // Throwing ends the test with a message, where using a null pointer would crash the whole run.
    if (!o) throw std::runtime_error("a scene object is gone");
    return *o;
  }
  engine::GameObject& Camera() { return Object(manager->MainCamera); }
  engine::GameObject& Marker() { return Object(manager->PositionSetter); }

  // The table top ahead of the phone, found.
  void FindTheTable() {
    tracker->ReportSurface({"Table Top", {0, 0, 0}, {1.1f, 2.5f}});
    e.Step();
  }
  engine::Vector2 OnScreen(engine::Vector3 world) {
    // The projected point's z is dropped, as the input simulator takes a screen position.
    engine::Vector3 p = Camera().GetComponent<engine::Camera>()->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  engine::Vector2 CentreOf(engine::GameObject& object) {
    return engine::RectTransform::ScreenRectOf(object).center();
  }
  int ScenesNamed(const std::string& name) {
    int n = 0;
    for (engine::Scene* s : e.scenes().LoadedScenes()) n += s->name() == name;
    return n;
  }

  bool guided = false;
  // Declared before the engine and so destroyed after it: the capture still exists while the
  // engine shuts down.
  engine::LogCapture log;
  engine::Engine e;
  std::shared_ptr<platform::RecordingDialogService> dialogs;
  std::shared_ptr<platform::RecordingAnalytics> analytics;
  platform::ScriptedArTracker* tracker = nullptr;
  ARGamePlaneManager* manager = nullptr;
};

}  // namespace game::testing
