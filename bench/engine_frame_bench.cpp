// Engine frame cost on the virtual clock: updates, routines and belt-like physics, reported as
// wall time per frame. Figures only; nothing here fails on a time.
//   build/bench/engine_frame_bench [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_help.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

using namespace engine;

namespace {

// Counts the work done inside the timed frames. The components keep a reference or pointer to it,
// so it must outlive the Engine that Run builds; Report owns it for that reason.
struct Counters {
  long long routineTicks = 0;
  long long physicsSteps = 0;
};

// Gives a frame one cheap Update per object, a single transform rotation.
class Spinner : public Component {
 public:
  void Update() override { transform().Rotate({0, 90.0f * Time::deltaTime(), 0}); }
};

class Ticker : public Component {
 public:
  explicit Ticker(Counters& c) : counters_(c) {}
  void Start() override { StartRoutine(Loop()); }
  Routine Loop() {
    for (;;) {
      // At 1/60 s a frame, 0.1 s is about six frames, so 200 tickers resume about 2,000 times per
      // virtual second, spread over the frames in bursts.
      co_await WaitForSeconds(0.1);
      ++counters_.routineTicks;
    }
  }

 private:
  Counters& counters_;
};

// Drives its body along the belt at 1 m/s, as the belt drives props.
class BeltRider : public Component {
 public:
  explicit BeltRider(Counters* c) : counters_(c) {}
  void Awake() override { body_ = GetComponent<Rigidbody>(); }
  void FixedUpdate() override {
    Vector3 v = body_->velocity();
    // Only x and z are forced. Keeping v.y leaves falling and contact with the belt to the
    // physics; a zero there would hold the prop in the air.
    body_->SetVelocity({1.0f, v.y, 0});
    if (counters_) ++counters_->physicsSteps;  // one rider counts the world's steps
  }

 private:
  Counters* counters_;
  Rigidbody* body_ = nullptr;
};

struct Figures {
  double meanUs, p50Us, p99Us;
};

Figures Run(int objects, int routines, int bodies, int warmup, int frames, Counters& counters) {
  // Every frame advances the game by the same 1/60 s however long it takes to run, so each run
  // does the same amount of game work.
  Engine engine(std::make_unique<VirtualClock>(1.0 / 60.0));
  Scene& scene = engine.scenes().DefaultScene();
  for (int i = 0; i < objects; ++i) scene.CreateGameObject("spinner").AddComponent<Spinner>();
  for (int i = 0; i < routines; ++i) scene.CreateGameObject("ticker").AddComponent<Ticker>(counters);
  if (bodies > 0) {
    GameObject& belt = scene.CreateGameObject("Belt");
    belt.transform().SetPosition({0, -0.5f, 0});
    belt.AddComponent<BoxCollider>().SetSize({400, 1, 2});
  }
  for (int i = 0; i < bodies; ++i) {
    GameObject& prop = scene.CreateGameObject("prop");
    // With 0.3 m boxes every 0.5 m there are 0.2 m gaps, and 50 props start from x = -150 to
    // -125.5. The default 6,300 frames, warm-up included, are 105 s, so at 1 m/s the first one
    // gets to about -20.5, still on a belt that ends at 200.
    prop.transform().SetPosition({-150.0f + 0.5f * i, 0.3f, 0});
    prop.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    prop.AddComponent<Rigidbody>().SetMass(1);
    prop.AddComponent<BeltRider>(i == 0 ? &counters : nullptr);
  }
  engine.RunFrames(warmup);
  // Clears the warm-up's counts in place; the components still point at this same object.
  counters = {};
  std::vector<double> us;
  us.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Step();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  double sum = 0;
  for (double u : us) sum += u;
  std::sort(us.begin(), us.end());
  // The list is sorted by now: 6,000 frames give index 3,000 for p50 and 5,940 for p99. There must
  // be at least one frame, which main ensures by asking for 100 or more.
  return {sum / frames, us[frames / 2], us[std::min<size_t>(frames - 1, frames * 99 / 100)]};
}

void Report(const char* name, int objects, int routines, int bodies, int frames) {
  Counters counters;
  Figures f = Run(objects, routines, bodies, 300, frames, counters);
  std::printf(
      "{\"case\":\"%s\",\"objects\":%d,\"routines\":%d,\"bodies\":%d,\"frames\":%d,"
      "\"meanUs\":%.1f,\"p50Us\":%.1f,\"p99Us\":%.1f,\"routineResumes\":%lld,\"physicsSteps\":%lld}\n",
      name, objects, routines, bodies, frames, f.meanUs, f.p50Us, f.p99Us, counters.routineTicks,
      counters.physicsSteps);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::PrintedHelp(
          argc, argv,
          "usage: engine_frame_bench [FRAMES]\n"
          "  Wall time per frame on the virtual clock with 1,000 updating objects, 200 routines\n"
          "  and 50 belt bodies, then without the objects, then physics alone. FRAMES at least\n"
          "  100, default 6000. One JSON line per case.\n"))
    return 0;
  int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 6000;
  Log::SetPrintLevel(LogLevel::Warning);
  // Each case drops one load from the case before, so the difference between two lines is roughly
  // what the dropped load costs.
  Report("full", 1000, 200, 50, frames);
  Report("without-objects", 0, 200, 50, frames);
  Report("physics-only", 0, 0, 50, frames);
  return 0;
}
