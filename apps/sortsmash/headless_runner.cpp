#include "apps/sortsmash/headless_runner.h"

#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/scenes/build_list.h"
#include "platform/gyroscope/gyroscope_factory.h"

namespace app {

int RunHeadless(const AppOptions& options) {
  engine::Engine engine(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
  engine::Random::InitState(options.seed);
  platform::InstallGyroscope(platform::MakeGyroscope("none"));
  game::scenes::InstallGameScenes(engine);
  engine.scenes().LoadSceneNow(0);
  engine.RunGameSeconds(options.seconds);
  std::printf("{\"gameSeconds\":%.2f,\"frames\":%lld}\n", engine.time().time, engine.time().frameCount);
  return 0;
}

}  // namespace app
