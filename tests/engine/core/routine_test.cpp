/*
 * Runs routines and tasks on a live engine and steps frames by hand to check when each one
 * resumes, ends or reports an error. Routines belong to a component and wait in game time, so the
 * time scale, deactivation and destruction all reach them; tasks begun with the free Start are
 * held by the engine and their delays ignore the time scale. Ticker's counters are written between
 * waits, so reading them after a number of frames shows how far a routine got. A frame is a
 * sixtieth of a second, which lets frame counts stand for durations.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"

#include <sstream>
#include <thread>

using namespace engine;

namespace {

class Ticker : public Component {
 public:
  int ticks = 0;
  // Stays -1 until a routine reaches its end, so one that is cut short fails the time checks.
  double endedAt = -1;
  Routine TenTenths() {
    for (int i = 0; i < 10; ++i) {
      // A wait of 0.1 s is six frames, so ten waits end on frame 60. One frame of slip in any wait
      // would end the routine 1/60 s late, far outside the test's 1e-9.
      co_await WaitForSeconds(0.1);
      ++ticks;
    }
    endedAt = Time::timeAsDouble();
  }
  // Counts before it yields, so starting it gives one tick at once and each frame adds another. It
  // has no end of its own and must be stopped.
  Routine Forever() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  // The throw comes after a wait, so it surfaces while the engine resumes the routine and not
  // inside the StartRoutine call.
  Routine Throws() {
    ++ticks;
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
  Routine Inner() {
    co_await WaitForSeconds(0.5);
    ++ticks;
  }
  Routine Outer() {
    co_await Inner();
    endedAt = Time::timeAsDouble();
  }
  void Awake() override {
    // The name maps to a function that makes a new routine, because a coroutine that has run
    // cannot be started over.
    RegisterRoutine("Forever", [this] { return Forever(); });
  }
};

struct RoutineTest : ::testing::Test {
  Engine engine;
  // Declared after engine, since its initialiser adds an object to that engine.
  Ticker& ticker = engine.scenes().DefaultScene().CreateGameObject("t").AddComponent<Ticker>();
};

TEST_F(RoutineTest, TenWaitsOfATenthTakeOneSecondOfGameTime) {
  double start = Time::timeAsDouble();
  ticker.StartRoutine(ticker.TenTenths());
  // Two seconds of frames, twice what the waits need, so a count of 10 also shows that the loop
  // ended.
  engine.RunFrames(120);
  EXPECT_EQ(ticker.ticks, 10);
  EXPECT_NEAR(ticker.endedAt - start, 1.0, 1e-9);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsGameWaitsWhileRealTimeTasksGoOn) {
  ticker.StartRoutine(ticker.TenTenths());
  bool taskDone = false;
  // The flag is a parameter and not a capture: parameters live in the coroutine's frame, while
  // captures belong to the lambda object, which is gone when this statement ends.
  Start(
      [](bool& done) -> Task<> {
        co_await Delay(1000);
        done = true;
      }(taskDone),
      "realtime");
  Time::SetTimeScale(0);
  engine.RunFrames(90);  // 1.5 s of real time
  EXPECT_EQ(ticker.ticks, 0);
  EXPECT_TRUE(taskDone);
  EXPECT_EQ(Time::time(), 0.0f);
  Time::SetTimeScale(1);
  // No part of the first wait passed during the pause, so the ten waits need about 60 of these 70
  // frames.
  engine.RunFrames(70);
  EXPECT_EQ(ticker.ticks, 10);
}

TEST_F(RoutineTest, StartRunsAtOnceUpToTheFirstWait) {
  ticker.StartRoutine(ticker.Forever());
  EXPECT_EQ(ticker.ticks, 1);
  engine.Step();
  EXPECT_EQ(ticker.ticks, 2);
}

TEST_F(RoutineTest, StoppedByHandleByNameAndAll) {
  RoutineHandle h = ticker.StartRoutine(ticker.Forever());
  engine.RunFrames(2);
  ticker.StopRoutine(h);
  // Stopping a routine empties the handle that names it.
  EXPECT_FALSE(h);
  int at = ticker.ticks;
  engine.RunFrames(3);
  EXPECT_EQ(ticker.ticks, at);

  ticker.StartRoutine("Forever");
  engine.RunFrames(2);
  ticker.StopRoutine("Forever");
  at = ticker.ticks;
  engine.RunFrames(3);
  EXPECT_EQ(ticker.ticks, at);

  ticker.StartRoutine(ticker.Forever());
  ticker.StartRoutine(ticker.Forever());
  ticker.StopAllRoutines();
  // Both starts have already ticked once, so the baseline is read after the stop; any later change
  // means a routine survived.
  at = ticker.ticks;
  engine.RunFrames(3);
  EXPECT_EQ(ticker.ticks, at);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutines) {
  ticker.StartRoutine(ticker.Forever());
  engine.RunFrames(2);
  ticker.gameObject().SetActive(false);
  int at = ticker.ticks;
  engine.RunFrames(3);
  ticker.gameObject().SetActive(true);
  engine.RunFrames(3);
  EXPECT_EQ(ticker.ticks, at);  // reactivation does not bring them back

  LogCapture capture;
  ticker.gameObject().SetActive(false);
  // A start on an inactive object is refused with an empty handle and a log line; it is not held
  // back until the object is active again.
  EXPECT_FALSE(ticker.StartRoutine(ticker.Forever()));
  EXPECT_TRUE(capture.ContainsSubstring("inactive"));
  ticker.gameObject().SetActive(true);

  ticker.StartRoutine(ticker.Forever());
  Destroy(&ticker.gameObject());
  engine.RunFrames(3);
  // The engine's count is used because ticker refers to a destroyed component by now.
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AnErrorEndsTheRoutineAndIsLogged) {
  LogCapture capture;
  ticker.StartRoutine(ticker.Throws());
  engine.RunFrames(3);
  EXPECT_EQ(ticker.ticks, 1);
  EXPECT_TRUE(capture.Contains("Routine ended by an error: boom", LogLevel::Error));
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineWaitsForItsEnd) {
  double start = Time::timeAsDouble();
  ticker.StartRoutine(ticker.Outer());
  engine.RunFrames(60);
  EXPECT_EQ(ticker.ticks, 1);
  // Inner ends after 30 frames and Outer goes on at that same time. An extra frame between them
  // would give about 0.517.
  EXPECT_NEAR(ticker.endedAt - start, 0.5, 1e-9);
}

TEST_F(RoutineTest, WaitUntilResumesTheFrameAfterThePredicateHolds) {
  bool open = false;
  int resumedFrame = -1;
  ticker.StartRoutine([](bool& flag, int& frame) -> Routine {
    co_await WaitUntil([&] { return flag; });
    frame = Time::frameCount();
  }(open, resumedFrame));
  engine.RunFrames(5);
  EXPECT_EQ(resumedFrame, -1);
  open = true;
  engine.Step();
  // The flag is set between steps, and the next step both finds it true and resumes the routine.
  EXPECT_EQ(resumedFrame, Time::frameCount());
}

TEST(Tasks, ErrorsEndTheTaskAndAreLoggedWithItsName) {
  Engine engine;
  LogCapture capture;
  int steps = 0;
  Start(
      [](int& s) -> Task<> {
        ++s;
        co_await Delay(100);
        ++s;
        throw std::runtime_error("no route");
      }(steps),
      "ConnectFlow");
  engine.RunFrames(20);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(capture.Contains("Task ConnectFlow failed: no route", LogLevel::Error));
}

TEST(Tasks, AwaitedTasksPassValuesAndErrors) {
  Engine engine;
  int got = 0;
  std::string caught;
  auto answer = []() -> Task<int> {
    co_await Delay(50);
    co_return 42;
  };
  auto failing = []() -> Task<int> {
    co_await Delay(10);
    throw std::runtime_error("bad");
  };
  Start([](auto answer, auto failing, int& out, std::string& err) -> Task<> {
    out = co_await answer();
    try {
      // An exception thrown in the awaited task comes out of the co_await, so an ordinary try
      // block catches it and the outer task carries on.
      co_await failing();
    } catch (const std::exception& e) {
      err = e.what();
    }
  }(answer, failing, got, caught));
  // Ten frames are about 167 ms, enough for the 50 ms and 10 ms delays one after the other.
  engine.RunFrames(10);
  EXPECT_EQ(got, 42);
  EXPECT_EQ(caught, "bad");
}

TEST(Tasks, AsyncResultResolvedOnAnotherThreadResumesOnTheMainThread) {
  Engine engine;
  AsyncResult<int> result;
  std::thread::id resumedOn;
  int value = 0;
  Start([](AsyncResult<int> r, std::thread::id& on, int& v) -> Task<> {
    v = co_await r;
    on = std::this_thread::get_id();
  }(result, resumedOn, value));
  // The worker and the task each hold a copy of result, and the copies share one outcome.
  std::thread worker([result] { result.Resolve(7); });
  // Joining first makes sure the result is already resolved, so a value still at 0 shows that the
  // task was not resumed on the worker.
  worker.join();
  EXPECT_EQ(value, 0);  // not before frame step 6
  engine.Step();
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(resumedOn == std::this_thread::get_id());
}

TEST(Tasks, PendingTasksEndWithTheEngine) {
  auto engine = std::make_unique<Engine>();
  Start([]() -> Task<> {
    // Gives the suspended frame a heap allocation, which is released only if the frame's locals
    // are destroyed with it.
    std::vector<int> held(100);
    // Over eleven days in milliseconds, so the task is still waiting when the engine goes.
    co_await Delay(1e9);
  }());
  engine->RunFrames(2);
  EXPECT_EQ(engine->tasks().PendingCount(), 1u);
  engine.reset();  // frames are freed (the sanitizer build checks for leaks)
}

}  // namespace
