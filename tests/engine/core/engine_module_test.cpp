// Modules may be made while the frame loop is walking the modules, as a UI listener running in
// the input step does when it first touches a service.
#include "engine/core/engine_module.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace engine {
namespace {

struct LateModule : EngineModule {
  int sampled = 0;
  int rendered = 0;
  void SampleInput() override { ++sampled; }
  void Render() override { ++rendered; }
};

template <int N>
struct Filler : EngineModule {};

struct MakerModule : EngineModule {
  void SampleInput() override { Engine::Current()->Module<LateModule>(); }
  void Render() override {
    Engine* e = Engine::Current();
    e->Module<Filler<1>>();
    e->Module<Filler<2>>();
    e->Module<Filler<3>>();
  }
};

TEST(EngineModules, ModuleMadeDuringAStepJoinsSafely) {
  Engine e;
  e.Module<MakerModule>();
  e.Step();
  e.Step();
  LateModule* late = e.FindModule<LateModule>();
  ASSERT_NE(late, nullptr);
  EXPECT_GE(late->sampled, 1);
  EXPECT_GE(late->rendered, 1);
}

}  // namespace
}  // namespace engine
