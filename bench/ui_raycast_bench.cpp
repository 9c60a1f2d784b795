// Cost of the UI hit test (one press, or one IsPointerOverGameObject) and of a whole frame with
// a click on screens of growing size: N buttons with captions on a canvas under a full-screen HUD.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_module.h"

namespace {

using namespace engine;

void BuildScreen(int buttons) {
  Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
  RectTransform& panel = UIBuilder::CreateRect(canvas.transform(), "Panel", UILayout::Fill());
  for (int i = 0; i < buttons; ++i) {
    float x = static_cast<float>((i % 20) * 90 - 900);
    float y = static_cast<float>((i / 20) * 40 - 500);
    UIBuilder::CreateButton(panel.transform(), "B", "Caption", UILayout::Centered({x, y}, {80, 30}));
  }
}

void BM_PointerOverMiss(benchmark::State& state) {
  Engine e;
  e.SetScreenSize({1920, 1080});
  BuildScreen(static_cast<int>(state.range(0)));
  UIModule* ui = UIModule::Get();
  for (auto _ : state) benchmark::DoNotOptimize(ui->IsPointerOver({1919, 1079}));  // walks every element
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PointerOverMiss)->Arg(10)->Arg(100)->Arg(500);

void BM_FrameWithClick(benchmark::State& state) {
  Engine e;
  e.SetScreenSize({1920, 1080});
  BuildScreen(static_cast<int>(state.range(0)));
  InputSimulator sim;
  for (auto _ : state) {
    sim.Tap({60, 40});
    e.Step();
    e.Step();
  }
}
BENCHMARK(BM_FrameWithClick)->Arg(10)->Arg(100)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
