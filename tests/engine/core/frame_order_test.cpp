/*
 * Pins the order of work inside one engine step and the time each step reports. A module, a
 * component, its routines, a task and a pump write labels to one shared log, and the tests compare
 * that log after stepping. Frames advance by a virtual 1/60 s unless a test supplies its own
 * clock, so the fixed steps fall in known frames.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"

using namespace engine;

namespace {

using Log_ = std::vector<std::string>;

class StepModule : public EngineModule {
 public:
  explicit StepModule(Log_& log) : log_(log) {}
  void SampleInput() override { log_.push_back("input"); }
  void StepPhysics(double) override { log_.push_back("physics"); }
  void Render() override { log_.push_back("render"); }
  void EndFrame() override { log_.push_back("end"); }

 private:
  Log_& log_;
};

class Probe : public Component {
 public:
  explicit Probe(Log_& log) : log_(log) {}
  // Starts two endless routines and a task, each of which waits before its first label, so nothing
  // but "Start" is logged here at once.
  void Start() override {
    log_.push_back("Start");
    StartRoutine(Frames());
    StartRoutine(EndOfFrames());
    // The qualifier is needed because the member Start hides the free function of that name.
    engine::Start(Ticks(), "ticks");
  }
  void FixedUpdate() override { log_.push_back("FixedUpdate"); }
  void Update() override { log_.push_back("Update"); }
  void LateUpdate() override { log_.push_back("LateUpdate"); }
  void OnGUI() override { log_.push_back("OnGUI"); }
  void OnDestroy() override { log_.push_back("OnDestroy"); }
  Routine Frames() {
    for (;;) {
      co_await NextFrame();
      log_.push_back("routine");
    }
  }
  Routine EndOfFrames() {
    for (;;) {
      co_await WaitForEndOfFrame();
      log_.push_back("endOfFrame");
    }
  }
  Task<> Ticks() {
    for (;;) {
      co_await Delay(0);
      log_.push_back("task");
    }
  }

 private:
  Log_& log_;
};

TEST(FrameOrder, StepsRunInTheEngineOrder) {
  Log_ log;  // outlives the engine, whose shutdown still writes to it
  Engine engine;
  engine.Module<StepModule>(log);
  // OnGUI is expected in the log below, so the GUI pass is switched on.
  engine.guiEnabled = true;
  engine.AddPump([&] { log.push_back("pump"); });
  GameObject& o = engine.scenes().DefaultScene().CreateGameObject("o");
  o.AddComponent<Probe>(log);
  engine.RunFrames(2);  // the first fixed step (0.02 s) falls in frame 2 (1/30 s)
  // The first two frames hold Start and the first waits of the routines; dropping them leaves one
  // settled frame to compare.
  log.clear();
  engine.Step();  // frame 3 (0.05 s): one fixed step
  EXPECT_EQ(log, (Log_{"input", "FixedUpdate", "physics", "Update", "routine", "task", "pump", "LateUpdate",
                       "render", "OnGUI", "endOfFrame", "end"}));
}

TEST(FrameOrder, EndOfFrameWaitsRunAfterLateUpdateAndBeforeDestroys) {
  Log_ log;  // outlives the engine, whose shutdown still writes to it
  Engine engine;
  GameObject& o = engine.scenes().DefaultScene().CreateGameObject("o");
  Probe& p = o.AddComponent<Probe>(log);
  engine.Step();
  log.clear();
  // Destroy only marks the object, so it still takes part in the next step and gets its OnDestroy
  // at the end of it.
  Destroy(&o);
  (void)p;
  engine.Step();
  // Gives the position of the first entry with this label, so a smaller number means it ran
  // earlier.
  auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(at("LateUpdate"), at("endOfFrame"));
  EXPECT_LT(at("endOfFrame"), at("OnDestroy"));
}

TEST(FrameOrder, DeltaTimeIsCappedAndScaled) {
  auto clock = std::make_unique<VirtualClock>(1.0);  // a one-second frame, as after a stall
  Engine engine(std::move(clock));
  engine.Step();
  // The one-second frame is cut to the cap of 1/3 s.
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
  Time::SetTimeScale(0.5f);
  engine.Step();
  // The scale applies after the cap: 1/3 * 0.5 = 1/6. Scaling first would give 0.5, cut to 1/3.
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 6.0, 1e-6);
  // Unscaled and real time ignore both cap and scale, so two frames of one second read 1 and 2.
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0, 1e-6);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-6);
}

TEST(FrameOrder, FixedStepsKeepPaceWithGameTime) {
  Engine engine;
  int fixed = 0;
  struct Counter : Component {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void FixedUpdate() override { ++*n; }
  };
  engine.scenes().DefaultScene().CreateGameObject("c").AddComponent<Counter>(&fixed);
  engine.RunFrames(600);  // 10 s
  // Ten seconds at 0.02 s a step make 500 steps; rounding may move one across the last frame.
  EXPECT_NEAR(fixed, 500, 1);
}

}  // namespace
