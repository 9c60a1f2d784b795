/*
 * Plays the AR scene on a virtual clock with a step of a sixtieth of a second and prints one line
 * of JSON to stdout. The random seed, the device services and the scene list go in before the
 * scene is loaded. After that either the engine runs for the requested game time, or a placement
 * bot drives the screens and its success decides the exit code.
 */
#include "apps/sortsmash/headless_runner.h"

#include <cstdio>
#include <memory>
#include <string>

#include "apps/sortsmash/placement_bot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"
#include "platform/ar/ar_tracker_factory.h"
#include "platform/gyroscope/gyroscope_factory.h"

namespace app {

int RunHeadless(const AppOptions& options) {
  engine::Engine engine(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
  engine::Random::InitState(options.seed);
  platform::InstallGyroscope(platform::MakeGyroscope("none"));
  // The phone stands still, looking at the table: the scan finds it by looking, on the virtual clock.
  platform::InstallArTracker(platform::MakeArTracker("simulated"));
  platform::Analytics::Install(platform::MakeAnalyticsService());
  game::scenes::InstallGameScenes(engine);
  engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex);
  if (!options.placementBot) {
    engine.RunGameSeconds(options.seconds);
    std::printf("{\"gameSeconds\":%.2f,\"frames\":%lld}\n", engine.time().time, engine.time().frameCount);
    return 0;
  }
  PlacementBot bot({.guided = game::scenes::PlacementMode() == game::scenes::kGuidedPlacement});
  // The seconds become a frame budget at 60 frames each: 2.5 seconds allow 150 frames, and the
  // cast drops any fraction of a frame.
  const bool placed = RunPlacementBot(engine, bot, static_cast<int>(options.seconds * 60));
  std::printf("{\"placed\":%s,\"placement\":\"%s\",\"steps\":%s,\"gameSeconds\":%.2f,\"frames\":%lld}\n",
              placed ? "true" : "false", std::string(game::scenes::PlacementMode()).c_str(),
              bot.StepsJson().c_str(), engine.time().time, engine.time().frameCount);
  if (!placed) std::fprintf(stderr, "sortsmash: the placement bot did not get the belt placed\n");
  return placed ? 0 : 1;
}

}  // namespace app
